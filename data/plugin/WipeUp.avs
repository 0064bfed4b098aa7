# Transition: an edge moves from the bottom up and uncovers the incoming picture bt behind it over the outgoing picture at, in ft frames.
outgoing = at.Trim(at.FrameCount - 1, 0).Loop(ft)
incoming = bt.Trim(bt.FrameCount - 1, 0).Loop(ft)
mask = StackVertical(BlankClip(outgoing, pixel_type="RGB32", color=$000000), BlankClip(outgoing, pixel_type="RGB32", color=$FFFFFF))
Overlay(outgoing, incoming, mask=Animate(mask, -1, ft, "Crop", 0, 0, 0, outgoing.Height, 0, outgoing.Height, 0, outgoing.Height))
