# Transition: the incoming picture bt comes in from the right side and pushes the outgoing picture at out to the left, in ft frames.
outgoing = at.Trim(at.FrameCount - 1, 0).Loop(ft)
incoming = bt.Trim(bt.FrameCount - 1, 0).Loop(ft)
pair = StackHorizontal(outgoing, incoming)
Animate(outgoing, -1, ft, "Overlay", pair, 0, 0, pair, -outgoing.Width, 0)
