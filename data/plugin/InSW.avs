# Transition: the incoming picture bt moves in from the bottom-left corner over the outgoing picture at, in ft frames.
TransMove(at, bt, ft, "SW", true)
