# Transition: the outgoing picture at moves out toward the bottom edge and uncovers the incoming picture bt, in ft frames.
TransMove(bt, at, ft, "South", false)
