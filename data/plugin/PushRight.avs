# Transition: the incoming picture bt comes in from the left side and pushes the outgoing picture at out to the right, in ft frames.
outgoing = at.Trim(at.FrameCount - 1, 0).Loop(ft)
incoming = bt.Trim(bt.FrameCount - 1, 0).Loop(ft)
pair = StackHorizontal(incoming, outgoing)
Animate(outgoing, -1, ft, "Overlay", pair, -outgoing.Width, 0, pair, 0, 0)
