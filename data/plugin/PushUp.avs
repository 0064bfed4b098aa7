# Transition: the incoming picture bt comes in from the bottom and pushes the outgoing picture at out at the top, in ft frames.
outgoing = at.Trim(at.FrameCount - 1, 0).Loop(ft)
incoming = bt.Trim(bt.FrameCount - 1, 0).Loop(ft)
pair = StackVertical(outgoing, incoming)
Animate(outgoing, -1, ft, "Overlay", pair, 0, 0, pair, 0, -outgoing.Height)
