#!/bin/bash
# Every GL, GLU and GLUT drawing function that the views and the viewer call
# must be one that render-frame records, or the held call streams would
# miss it.
# Usage: call_coverage.sh RENDER-FRAME LIBRARY...
set -u
render_frame=$1
shift

# Window and callback set-up: not drawing, not recorded.
not_drawing='^glut(Init|InitDisplayMode|InitWindowSize|InitWindowPosition|CreateWindow|DisplayFunc|ReshapeFunc|MouseFunc|MotionFunc|KeyboardFunc|SpecialFunc|IdleFunc|GetModifiers|PostRedisplay|MainLoop)$'

# GLUT's fonts are data that some compilers refer to by name, not calls.
fonts='^glut(Bitmap|Stroke)(9By15|8By13|TimesRoman|Helvetica|Roman|MonoRoman)'

called=$(nm -u --format=just-symbols "$@" | grep -E '^(gl|glu|glut)[A-Z]' | grep -Ev "$not_drawing" | grep -Ev "$fonts" | sort -u)
recorded=$(nm -D --defined-only --format=just-symbols "$render_frame" | sort -u)
missing=$(comm -23 <(echo "$called") <(echo "$recorded"))
if [ -z "$called" ]; then
    echo "FAIL: no GL call found in $*" >&2
    exit 1
fi
if [ -n "$missing" ]; then
    echo "FAIL: called by the drawing code but not recorded:" $missing >&2
    exit 1
fi
echo "all $(echo "$called" | wc -l) drawing functions called are recorded"
