# Transition: an edge moves from the left side to the right and uncovers the incoming picture bt behind it over the outgoing picture at, in ft frames.
outgoing = at.Trim(at.FrameCount - 1, 0).Loop(ft)
incoming = bt.Trim(bt.FrameCount - 1, 0).Loop(ft)
mask = StackHorizontal(BlankClip(outgoing, pixel_type="RGB32", color=$FFFFFF), BlankClip(outgoing, pixel_type="RGB32", color=$000000))
Overlay(outgoing, incoming, mask=Animate(mask, -1, ft, "Crop", outgoing.Width, 0, outgoing.Width, 0, 0, 0, outgoing.Width, 0))
