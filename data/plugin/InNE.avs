# Transition: the incoming picture bt moves in from the top-right corner over the outgoing picture at, in ft frames.
TransMove(at, bt, ft, "NE", true)
