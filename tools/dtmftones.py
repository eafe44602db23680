#!/usr/bin/env python3
"""Writes resources/tones.res: the touch tones of the dial command, 'snd '
130-145 (digits 0-9, A-D, * and #), each the sum of its key's two
frequencies, 8-bit samples at 11,025 frames a second for a fifth of a second,
in format 2 with one buffer command. Run it again to change the tones."""
import math
import sys

ROWS = {'1': 697, '2': 697, '3': 697, 'A': 697, '4': 770, '5': 770, '6': 770, 'B': 770,
        '7': 852, '8': 852, '9': 852, 'C': 852, '*': 941, '0': 941, '#': 941, 'D': 941}
COLS = {'1': 1209, '4': 1209, '7': 1209, '*': 1209, '2': 1336, '5': 1336, '8': 1336, '0': 1336,
        '3': 1477, '6': 1477, '9': 1477, '#': 1477, 'A': 1633, 'B': 1633, 'C': 1633, 'D': 1633}
KEYS = "0123456789ABCD*#"
RATE = 11025
FRAMES = RATE // 5


def main(path):
    out = ["# Touch tones of the dial command, written by tools/dtmftones.py: 'snd '",
           "# format 2, one buffer command (0x8051) pointing at a standard sampled-sound",
           "# header at offset 14, 8-bit unsigned samples at 11,025 frames a second."]
    for n, key in enumerate(KEYS):
        low, high = ROWS[key], COLS[key]
        samples = bytes(
            128 + round(60 * math.sin(2 * math.pi * low * i / RATE) + 60 * math.sin(2 * math.pi * high * i / RATE))
            for i in range(FRAMES))
        out.append("")
        out.append(f"resource 'snd ' {130 + n} \"Tone {key}\" purgeable")
        out.append("u16: 2 0 1 0x8051 0")
        out.append("u32: 14")
        out.append(f"u32: 0 {FRAMES} {RATE << 16} 0 0")
        out.append("u8: 0 60")
        for at in range(0, len(samples), 48):
            out.append("hex: " + samples[at:at + 48].hex())
        out.append("end")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/tones.res")
