#!/usr/bin/env bash
# Remakes the demo media in this folder from generated test signals (needs Debian's ffmpeg).
# The files are committed, so running the backend never needs ffmpeg.
set -euo pipefail
cd "$(dirname "$0")"
ffmpeg -loglevel error -y -f lavfi -i "testsrc2=size=320x180:rate=15:duration=8" \
  -f lavfi -i "sine=frequency=440:beep_factor=4:duration=8" \
  -c:v libvpx -b:v 160k -deadline good -g 15 -c:a libvorbis -q:a 0 -ac 1 demo-video.webm
ffmpeg -loglevel error -y -f lavfi \
  -i "aevalsrc='0.3*sin(2*PI*(330+110*floor(mod(t,4)))*t)*(0.6+0.4*sin(2*PI*0.5*t))':s=22050:d=24" \
  -c:a libmp3lame -b:a 40k -ac 1 track-evening.mp3
ffmpeg -loglevel error -y -f lavfi \
  -i "aevalsrc='0.25*sin(2*PI*(262*pow(2,floor(mod(t*2,8))/12))*t)':s=22050:d=18" \
  -c:a libmp3lame -b:a 40k -ac 1 track-scale.mp3
