# Transition: the incoming picture bt moves in from the bottom edge over the outgoing picture at, in ft frames.
TransMove(at, bt, ft, "South", true)
