# Transition: the outgoing picture at shrinks into the centre and uncovers the incoming picture bt, in ft frames.
ZoomCenter(bt, at, ft, 1.0, 0.0)
