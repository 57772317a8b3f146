#!/usr/bin/env python3
"""Writes the status window's sounds 16001-16011 as small WAV files into resources/sounds.

Each sound is a short phrase of soft sine tones (a decaying bell envelope with a few overtones),
22050 Hz, 16-bit mono. Run it again after changing a phrase:
    tools/gen_waves.py resources/sounds"""
import math
import os
import struct
import sys
import wave

RATE = 22050

# Notes as (frequency in Hz, start in seconds, length in seconds).
C5, D5, E5, F5, G5, A5, B5, C6, E6, G4, A4 = 523.25, 587.33, 659.25, 698.46, 783.99, 880.0, 987.77, 1046.5, 1318.5, 392.0, 440.0
PHRASES = {
    16001: [(G5, 0.0, 0.25), (E5, 0.18, 0.35)],                    # paper needed
    16002: [(C6, 0.0, 0.3)],                                        # notice
    16003: [(E5, 0.0, 0.2), (E5, 0.22, 0.2), (C5, 0.44, 0.4)],      # paper jam
    16004: [(C5, 0.0, 0.2), (G5, 0.15, 0.35)],                      # done
    16005: [(A5, 0.0, 0.2), (F5, 0.15, 0.3)],                       # cover
    16006: [(D5, 0.0, 0.25), (A5, 0.2, 0.3)],                       # attention
    16007: [(E6, 0.0, 0.2), (C6, 0.16, 0.3)],                       # ink low
    16008: [(C6, 0.0, 0.2), (G5, 0.16, 0.2), (E5, 0.32, 0.4)],      # ink out
    16009: [(A4, 0.0, 0.3), (G4, 0.25, 0.45)],                      # no connection
    16010: [(B5, 0.0, 0.18), (B5, 0.2, 0.18), (G5, 0.4, 0.4)],      # error
    16011: [(F5, 0.0, 0.25), (A5, 0.2, 0.25), (C6, 0.4, 0.35)],     # maintenance
}


def render(notes):
    length = max(start + dur for _, start, dur in notes) + 0.05
    samples = [0.0] * int(length * RATE)
    for freq, start, dur in notes:
        first = int(start * RATE)
        for n in range(int(dur * RATE)):
            t = n / RATE
            envelope = min(1.0, t / 0.008) * math.exp(-t * 6.0 / dur)
            tone = (math.sin(2 * math.pi * freq * t) + 0.3 * math.sin(4 * math.pi * freq * t)
                    + 0.1 * math.sin(6 * math.pi * freq * t))
            if first + n < len(samples):
                samples[first + n] += 0.35 * envelope * tone
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = min(1.0, 0.8 / peak) * 32767
    return b"".join(struct.pack("<h", int(s * scale)) for s in samples)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "sounds")
    os.makedirs(out, exist_ok=True)
    for wave_id, notes in PHRASES.items():
        with wave.open(os.path.join(out, f"{wave_id}.wav"), "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(render(notes))


if __name__ == "__main__":
    main()
