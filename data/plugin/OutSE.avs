# Transition: the outgoing picture at moves out toward the bottom-right corner and uncovers the incoming picture bt, in ft frames.
TransMove(bt, at, ft, "SE", false)
