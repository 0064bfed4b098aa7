# Transition: the incoming picture bt comes in from the top and pushes the outgoing picture at out at the bottom, in ft frames.
outgoing = at.Trim(at.FrameCount - 1, 0).Loop(ft)
incoming = bt.Trim(bt.FrameCount - 1, 0).Loop(ft)
pair = StackVertical(incoming, outgoing)
Animate(outgoing, -1, ft, "Overlay", pair, 0, -outgoing.Height, pair, 0, 0)
