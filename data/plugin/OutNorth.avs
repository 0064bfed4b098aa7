# Transition: the outgoing picture at moves out toward the top edge and uncovers the incoming picture bt, in ft frames.
TransMove(bt, at, ft, "North", false)
