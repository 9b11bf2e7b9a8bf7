#!/usr/bin/env python3
"""Makes the sample sounds: 16-bit 22,050 Hz RIFF/WAVE files from tones, clicks and filtered
noise, and the area songs (a minute each, mono) from a few chords.

usage: make_sounds.py SFX_ROOT SPEECH_ROOT MUSIC_ROOT
Each root gets the files below it with the archive's folders (data/global/sfx/..., data/local/sfx/...,
data/global/music/...). The same bytes every run: the noise comes from our own generator."""
import math
import os
import struct
import sys

RATE = 22050


class Noise:
    def __init__(self, seed):
        self.x = seed & 0xFFFFFFFF

    def next(self):
        self.x = (self.x * 1103515245 + 12345) & 0xFFFFFFFF
        return ((self.x >> 16) & 0x7FFF) / 16384.0 - 1.0


def write_wave(path, samples, channels=1):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = bytearray()
    for s in samples:
        v = max(-32767, min(32767, int(s * 32767)))
        data += struct.pack('<h', v)
    fmt = struct.pack('<HHIIHH', 1, channels, RATE, RATE * 2 * channels, 2 * channels, 16)
    body = b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(data)) + bytes(data)
    with open(path, 'wb') as f:
        f.write(b'RIFF' + struct.pack('<I', len(body)) + body)


def envelope(i, n, attack, release):
    a = min(1.0, i / max(1, attack))
    r = min(1.0, (n - i) / max(1, release))
    return a * r


def tone(seconds, freq, level=0.5, sweep=0.0, attack=0.005, release=0.05):
    n = int(seconds * RATE)
    out, phase = [], 0.0
    for i in range(n):
        f = freq + sweep * i / n
        phase += 2 * math.pi * f / RATE
        out.append(level * math.sin(phase) * envelope(i, n, attack * RATE, release * RATE))
    return out


def click(seconds=0.04, freq=1800, level=0.6):
    return tone(seconds, freq, level, 0, 0.001, seconds * 0.8)


def noise(seconds, seed, level=0.4, smooth=0.5, attack=0.01, release=0.05, loop=False):
    # One-pole low-pass noise; smooth near 1 is darker.
    n = int(seconds * RATE)
    g, y, out = Noise(seed), 0.0, []
    for i in range(n):
        y = smooth * y + (1 - smooth) * g.next()
        e = 1.0 if loop else envelope(i, n, attack * RATE, release * RATE)
        out.append(level * y * e)
    return out


def mix(*parts):
    n = max(len(p) for p in parts)
    out = [0.0] * n
    for p in parts:
        for i, v in enumerate(p):
            out[i] += v
    return out


def place(base, part, at):
    start = int(at * RATE)
    for i, v in enumerate(part):
        if start + i < len(base):
            base[start + i] += v
    return base


def chirp(freq):
    return tone(0.08, freq, 0.25, freq * 0.6, 0.005, 0.04)


def birds(seconds, seed):
    base = noise(seconds, seed, 0.05, 0.95, loop=True)
    g = Noise(seed + 1)
    t = 0.2
    while t < seconds - 0.5:
        f = 2500 + 900 * g.next()
        for k in range(3):
            place(base, chirp(f + 200 * k), t + 0.1 * k)
        t += 0.9 + 0.6 * abs(g.next())
    return base


def crickets(seconds, seed):
    base = noise(seconds, seed, 0.04, 0.97, loop=True)
    t = 0.0
    while t < seconds - 0.1:
        place(base, tone(0.03, 4200, 0.12, 0, 0.002, 0.01), t)
        t += 0.11
    return base


def song(seconds, root, seed):
    # Slow chords with a soft pulse, a minute long.
    chords = [(0, 4, 7), (5, 9, 12), (7, 11, 14), (0, 3, 7)]
    n = int(seconds * RATE)
    out = [0.0] * n
    bar = 4.0
    for b in range(int(seconds / bar)):
        notes = chords[(b + seed) % len(chords)]
        for k, semis in enumerate(notes):
            f = root * 2 ** (semis / 12.0)
            part = tone(bar, f, 0.12, 0, 0.4, 0.6)
            place(out, part, b * bar)
        place(out, tone(0.25, root / 2, 0.2, 0, 0.01, 0.2), b * bar)
    return out


def main():
    sfx, speech, music = sys.argv[1:4]
    s = lambda rel: os.path.join(sfx, 'data', 'global', 'sfx', rel)
    write_wave(s('cursor/pass.wav'), click(0.03, 2200))
    write_wave(s('cursor/select.wav'), click(0.05, 1500) + tone(0.05, 2000, 0.4))
    write_wave(s('cursor/trade.wav'), tone(0.12, 880, 0.4) + tone(0.12, 1320, 0.4))
    write_wave(s('cursor/panel.wav'), noise(0.12, 5, 0.4, 0.7))
    write_wave(s('cursor/message.wav'), click(0.03, 1200))
    write_wave(s('cursor/gold.wav'), mix(tone(0.2, 2600, 0.3), tone(0.2, 3300, 0.2)))
    write_wave(s('weapon/swing.wav'), noise(0.25, 7, 0.5, 0.6, 0.05, 0.15))
    write_wave(s('weapon/hit.wav'), noise(0.12, 8, 0.7, 0.3, 0.001, 0.1))
    write_wave(s('magic/cast.wav'), tone(0.4, 300, 0.4, 600))
    write_wave(s('magic/hit.wav'), mix(noise(0.3, 9, 0.5, 0.5), tone(0.3, 180, 0.3)))
    write_wave(s('item/potion.wav'), tone(0.3, 500, 0.4, -200))
    write_wave(s('item/drop.wav'), noise(0.1, 10, 0.6, 0.2, 0.001, 0.08))
    write_wave(s('object/door.wav'), tone(0.5, 120, 0.5, -40))
    write_wave(s('death/monster.wav'), mix(tone(0.7, 220, 0.4, -150), noise(0.7, 11, 0.2, 0.8)))
    write_wave(s('death/player.wav'), tone(1.0, 330, 0.5, -250))
    write_wave(s('ambient/town_day.wav'), birds(8.0, 21))
    write_wave(s('ambient/town_night.wav'), crickets(8.0, 22))
    write_wave(s('ambient/wild_day.wav'), mix(birds(8.0, 23), noise(8.0, 24, 0.08, 0.99, loop=True)))
    write_wave(s('ambient/wild_night.wav'), crickets(8.0, 25))
    write_wave(s('ambient/cave.wav'), noise(8.0, 26, 0.15, 0.995, loop=True))
    write_wave(s('ambient/rain.wav'), noise(6.0, 27, 0.35, 0.4, loop=True))
    write_wave(s('ambient/bird1.wav'), mix(chirp(3000), [0.0] * 1000 + chirp(3400)))
    write_wave(s('ambient/bird2.wav'), tone(0.5, 1800, 0.3, -600, 0.02, 0.2))
    write_wave(s('ambient/howl.wav'), tone(1.5, 400, 0.3, 250, 0.3, 0.6))
    write_wave(s('ambient/drip.wav'), tone(0.06, 1400, 0.4, -700, 0.001, 0.05))
    # Thunder: a sharp crack, then a long low roll; the shake's rumble loops.
    write_wave(s('ambient/thunder.wav'), mix(noise(0.25, 28, 0.7, 0.2, 0.001, 0.2),
                                             noise(2.5, 29, 0.5, 0.97, 0.05, 1.5), tone(2.5, 55, 0.3, -20, 0.05, 1.5)))
    write_wave(s('ambient/rumble.wav'), mix(noise(2.0, 30, 0.5, 0.985, loop=True), tone(2.0, 40, 0.25, 0, 0.0, 0.0)))
    # Two quests' jingles (a falling and a rising pair of notes) and a waypoint's whoosh.
    write_wave(s('misc/jingle_low.wav'), tone(0.15, 660, 0.35) + tone(0.25, 440, 0.35))
    write_wave(s('misc/jingle_high.wav'), tone(0.15, 440, 0.35) + tone(0.25, 660, 0.35))
    write_wave(s('object/waypoint.wav'), mix(noise(0.8, 31, 0.4, 0.9, 0.2, 0.4), tone(0.8, 200, 0.2, 500, 0.2, 0.4)))
    for m, (name, smooth) in enumerate((('dirt', 0.6), ('stone', 0.2)), start=1):
        for k in range(1, 5):
            write_wave(s('steps/%s%d.wav' % (name, k)), noise(0.09, 40 + 10 * m + k, 0.5, smooth, 0.002, 0.07))
    for c in range(5):
        p = os.path.join(speech, 'data', 'local', 'sfx', 'speech', 'class%d_line.wav' % c)
        syllables = []
        for k in range(4):
            syllables += tone(0.15, 140 + 30 * c + 20 * (k % 2), 0.4, 40, 0.02, 0.05) + [0.0] * 600
        write_wave(p, syllables)
    # A store keeper's line while a purchase is waited for.
    wait = []
    for k in range(3):
        wait += tone(0.12, 180 + 25 * (k % 2), 0.4, 30, 0.02, 0.04) + [0.0] * 500
    write_wave(os.path.join(speech, 'data', 'local', 'sfx', 'speech', 'store_wait.wav'), wait)
    m = lambda rel: os.path.join(music, 'data', 'global', 'music', rel)
    write_wave(m('town.wav'), song(60.0, 220.0, 0))
    write_wave(m('wild.wav'), song(60.0, 196.0, 2))
    write_wave(m('theme.wav'), song(12.0, 147.0, 1))


if __name__ == '__main__':
    main()
