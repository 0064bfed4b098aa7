# Transition: the incoming picture bt grows from the centre over the outgoing picture at, in ft frames.
ZoomCenter(at, bt, ft, 0.0, 1.0)
