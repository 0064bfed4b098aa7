# Transition: the incoming picture bt moves in from the top edge over the outgoing picture at, in ft frames.
TransMove(at, bt, ft, "North", true)
