# Transition: the incoming picture bt moves in from the left edge over the outgoing picture at, in ft frames.
TransMove(at, bt, ft, "West", true)
