# Transition: the incoming picture bt moves in from the right edge over the outgoing picture at, in ft frames.
TransMove(at, bt, ft, "East", true)
