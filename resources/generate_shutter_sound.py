#!/usr/bin/env python3
"""Writes res/sounds/shutter.wav, the click of the screen capture tool: two short bursts
of filtered noise (the shutter opening and closing) over a falling low thump, 16-bit
mono at 22050 Hz, about a fifth of a second. Synthesised from a fixed seed, so the file
is the same on every run; run it again after a change."""
import math
import os
import random
import struct
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "res", "sounds", "shutter.wav")

RATE = 22050
LENGTH = 0.2  # seconds


def burst(t, start, decay):
    return 0.0 if t < start else math.exp(-(t - start) / decay)


def main():
    rng = random.Random(4711)
    frames = bytearray()
    low = 0.0
    count = int(RATE * LENGTH)
    for i in range(count):
        t = i / RATE
        noise = rng.uniform(-1.0, 1.0)
        # A one-pole low-pass takes the hiss off the noise.
        low += 0.35 * (noise - low)
        click = low * (0.9 * burst(t, 0.0, 0.012) + 0.7 * burst(t, 0.075, 0.018))
        thump = 0.35 * burst(t, 0.0, 0.03) * math.sin(2 * math.pi * (180 - 600 * t) * t)
        fade = min(1.0, (count - i) / (0.01 * RATE))
        sample = max(-1.0, min(1.0, (click + thump) * fade))
        frames += struct.pack("<h", int(sample * 30000))
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with wave.open(OUT, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))


if __name__ == "__main__":
    main()
