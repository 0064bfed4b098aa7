#!/usr/bin/env python3
"""Writes a PhotoFilmStrip project through PhotoFilmStrip's own project-file code, as its window
would save it: every photo shown whole (the photo centred in a rectangle of the output's shape), a cross-fade after each, its subtitle as the
picture's comment, and the music.

usage: pfs_project.py PROJECT ASPECT(e.g. 16:9) JSON-SLIDES MUSIC
       JSON-SLIDES: [[photo, seconds, transition seconds, subtitle], ...]
"""

import builtins
import json
import sys

from PIL import Image  # noqa: E402

# PhotoFilmStrip's modules expect its translation function to be installed.
builtins.__dict__.setdefault("_", lambda text: text)

from photofilmstrip.core.Picture import Picture
from photofilmstrip.core.Project import Project
from photofilmstrip.core.ProjectFile import ProjectFile


def main():
    path, aspect, slides, music = sys.argv[1], sys.argv[2], json.loads(sys.argv[3]), sys.argv[4]
    ax, ay = (int(n) for n in aspect.split(":"))
    project = Project(path)
    project.SetAspect(aspect)
    pictures = []
    for photo, seconds, transition, subtitle in slides:
        picture = Picture(photo)
        width, height = Image.open(photo).size
        picture.SetWidth(width)
        picture.SetHeight(height)
        # The smallest rectangle of the output's shape that holds the whole photo, centred.
        if width * ay >= height * ax:
            w, h = width, width * ay / ax
        else:
            w, h = height * ax / ay, height
        rect = (int(round((width - w) / 2)), int(round((height - h) / 2)), int(round(w)), int(round(h)))
        picture.SetStartRect(rect)
        # Frames of a motionless picture share one entry of its frame cache, which its two
        # workers then free twice (KeyError, and the render never ends); a zoom by two source
        # pixels, well under one pixel on screen, gives every frame its own entry.
        picture.SetTargetRect((rect[0] - 1, rect[1] - 1, rect[2] + 2, rect[3] + 2))
        picture.SetMovement(Picture.MOVE_LINEAR)
        picture.SetDuration(seconds)
        picture.SetTransition(Picture.TRANS_FADE)
        picture.SetTransitionDuration(transition)
        picture.SetComment(subtitle)
        pictures.append(picture)
    project.SetPictures(pictures)
    project.SetAudioFiles([music])
    ProjectFile(project, path).Save()


if __name__ == "__main__":
    main()
