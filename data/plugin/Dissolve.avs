# Transition: the outgoing picture at dissolves into the incoming picture bt, in ft frames.
outgoing = at.Trim(at.FrameCount - 1, 0).Loop(ft)
incoming = bt.Trim(bt.FrameCount - 1, 0).Loop(ft)
blend = Dissolve(outgoing, incoming, ft)
# The sound is the outgoing still's, as in every transition (Dissolve would cross-fade it).
outgoing.AudioRate == 0 ? blend : AudioDub(blend, outgoing)
