# Transition: the outgoing picture at fades to black and the incoming picture bt fades in from it, in ft frames;
# the middle frame (the first of the two middle ones when ft is even) is black.
outgoing = at.Trim(at.FrameCount - 1, 0)
incoming = bt.Trim(bt.FrameCount - 1, 0)
darkening = (ft - 1) / 2
brightening = ft - darkening - 1
blend = ft == 0 ? outgoing.Loop(0) : FadeOut(outgoing.Loop(darkening), darkening) + FadeIn0(incoming.Loop(brightening), brightening)
# The sound is the outgoing still's, as in every transition.
outgoing.AudioRate == 0 ? blend : AudioDub(blend, outgoing.Loop(ft))
