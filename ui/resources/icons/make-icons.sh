#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Redraws the program's pictures with ImageMagick (run from this directory).
# 0-8 are ImageList2 by index; erase.png is the erase item's own picture.
# orbex-remote.png, the window icon, comes from data/icons/render-icons.sh.
set -eu
B="-size 16x16 xc:none"
convert $B -fill '#8b5a2b' -draw 'rectangle 1,1 8,14' -fill '#f0d9b5' -draw 'rectangle 2,2 7,13' -stroke '#c00000' -strokewidth 2 -draw 'line 6,8 13,8' -fill '#c00000' -stroke none -draw 'polygon 11,4 15,8 11,12' 0_exit.png
convert $B -fill none -stroke '#1060c0' -strokewidth 2 -draw 'arc 2,2 13,13 60,360' -fill '#1060c0' -stroke none -draw 'polygon 9,9 15,9 12,14' 1_default.png
convert $B -fill '#2a6fd0' -draw 'circle 7.5,7.5 7.5,0.5' -fill white -draw 'rectangle 7,6 8,12' -draw 'rectangle 7,3 8,4' 2_about.png
convert $B -fill none -stroke '#505050' -strokewidth 2 -draw 'arc 4,1 11,10 180,360' -draw 'line 4,5 4,7' -draw 'line 11,5 11,7' -stroke none -fill '#d4a017' -draw 'rectangle 2,7 13,15' -fill '#505050' -draw 'rectangle 7,10 8,13' 3_lock.png
convert $B -fill '#d02020' -draw 'circle 7.5,7.5 7.5,0.5' -stroke white -strokewidth 2 -draw 'line 5,5 10,10' -draw 'line 10,5 5,10' 4_notconnected.png
convert $B -fill '#2a9d3a' -draw 'polygon 0,4 15,4 13,12 2,12' -fill white -draw 'rectangle 3,6 4,7' -draw 'rectangle 6,6 7,7' -draw 'rectangle 9,6 10,7' -draw 'rectangle 12,6 12,7' -draw 'rectangle 4,9 5,10' -draw 'rectangle 7,9 8,10' -draw 'rectangle 10,9 11,10' 5_serial.png
convert $B -fill none -stroke '#c06000' -strokewidth 2 -draw 'arc 2,3 13,14 300,600' -draw 'line 7.5,1 7.5,8' 6_standby.png
convert $B -stroke '#1050d0' -strokewidth 2 -draw 'line 7.5,1 7.5,14' -draw 'line 2,4 13,11' -draw 'line 2,11 13,4' 7_freeze.png
convert $B -stroke '#a0c0f0' -strokewidth 2 -draw 'line 7.5,1 7.5,14' -draw 'line 2,4 13,11' -draw 'line 2,11 13,4' 8_freeze2.png
convert $B -fill '#d0d0d0' -draw 'rectangle 3,0 3,15' -draw 'rectangle 6,0 6,15' -draw 'rectangle 9,0 9,15' -draw 'rectangle 12,0 12,15' -fill '#404040' -draw 'rectangle 2,3 13,12' -stroke '#e02020' -strokewidth 2 -draw 'line 1,14 14,1' erase.png
