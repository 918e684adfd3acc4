#!/usr/bin/env python3
# Writes the art fixtures of the format tests, the benchmark and the README's
# picture: small pieces of code page 437 art of every kind the readers meet.
#   tests/formats/make_art.py FOLDER
# The XBin with the VGA's own font is bazgrconv's of ice.ans:
#   bazgrconv ice.ans vga_font.xb
import math
import random
import struct
import sys

ESC = '\x1b['
# ANSI's colour numbers of the VGA's colours 0-7.
ANSI_OF_VGA = [0, 4, 2, 6, 1, 5, 3, 7]


def sauce(data_type, file_type, width, height, flags, font, title, author, group, date, comments=()):
    out = b'\x1a'
    if comments:
        out += b'COMNT' + b''.join(c.encode('cp437').ljust(64) for c in comments)
    out += b'SAUCE00' + title.encode('cp437').ljust(35) + author.encode('cp437').ljust(20)
    out += group.encode('cp437').ljust(20) + date.encode().ljust(8)
    out += struct.pack('<IBBHHHHBB', 0, data_type, file_type, width, height, 0, 0, len(comments), flags)
    out += font.encode().ljust(22, b'\0')
    return out


class Ansi:
    """ANSI art written cell by cell, colour changes as SGR sequences."""

    def __init__(self):
        self.text = ''
        self.state = None

    def cell(self, code, fg, bg, blink=False):
        state = (fg, bg, blink)
        if state != self.state:
            parts = ['0']
            if fg > 7:
                parts.append('1')
            if blink:
                parts.append('5')
            parts += [str(30 + ANSI_OF_VGA[fg & 7]), str(40 + ANSI_OF_VGA[bg & 7])]
            self.text += ESC + ';'.join(parts) + 'm'
            self.state = state
        self.text += bytes([code]).decode('cp437')

    def newline(self, full=False):
        """The next row: a full row has wrapped by itself."""
        self.text += ESC + '0m' + ('' if full else '\r\n')
        self.state = None

    def move_right(self, n):
        self.text += ESC + '%dC' % n

    def data(self):
        return (self.text + ESC + '0m').encode('cp437')


SHADES = [0xB0, 0xB1, 0xB2, 0xDB]
LETTERS = 'MW0Zf the VGA ROM font draws: @#$%&*()-=+[]{}<>?/|\\~`'


def landscape_row(art, row, width, random_row, ice=False):
    """A row of sky, hills and text over every colour, block and shade."""
    for column in range(width):
        band = (row // 4 + column // 10) % 8
        pick = random_row.random()
        if row % 11 == 5 and 4 <= column < 4 + len(LETTERS):
            art.cell(ord(LETTERS[column - 4]), 15 - band % 8, band, False)
        elif pick < 0.3:
            art.cell(SHADES[(column + row) % 4], 8 + band, band % 8, ice and pick < 0.05)
        elif pick < 0.5:
            art.cell(0xDF if column % 2 else 0xDC, 0 if pick < 0.35 else band + 8, (band + 3) % 8)
        elif pick < 0.6:
            art.cell(0xC4 + (column % 3) * 0x0A, 14, 1)
        elif pick < 0.62:
            art.cell(random_row.choice([0x01, 0x03, 0x0E, 0x18, 0x80, 0x9B, 0xE1, 0xF7]), 11, 4, not ice)
        else:
            art.cell(0x20, 7, band)


def tall(folder):
    art = Ansi()
    random_row = random.Random(437)
    for row in range(120):
        if row % 17 == 8:
            art.move_right(row % 30)
            art.cell(0xC9, 15, 0)
            for _ in range(20):
                art.cell(0xCD, 15, 0)
            art.cell(0xBB, 15, 0)
            art.newline()
            continue
        landscape_row(art, row, 80 if row % 9 else 60, random_row)
        art.newline(row % 9 != 0)
    data = art.data()
    data += sauce(1, 1, 80, 120, 0x02, 'IBM VGA', 'A tall piece', 'bazgr', 'bazgr tests', '20261224',
                  ['Made by make_art.py for the tests', 'and the benchmark.'])
    open(folder + '/tall.ans', 'wb').write(data)


def wide(folder):
    random_row = random.Random(160)
    cells = bytearray()
    for row in range(30):
        for column in range(160):
            band = (column // 20 + row // 5) % 8
            code = random_row.choice(SHADES + [0xDC, 0xDF, 0x20, ord('A') + column % 26])
            # libansilove draws blink on black as dark grey, the VGA as black.
            blink = 0x80 if random_row.random() < 0.03 and band else 0
            cells += bytes([code, blink | band << 4 | (15 - band)])
    cells += sauce(5, 80, 0, 0, 0, 'IBM VGA', 'A wide piece', 'bazgr', 'bazgr tests', '20261224')
    open(folder + '/wide.bin', 'wb').write(cells)


def ice(folder):
    art = Ansi()
    random_row = random.Random(1)
    for row in range(30):
        landscape_row(art, row, 80, random_row, ice=True)
        art.newline(True)
    data = art.data() + sauce(1, 1, 80, 30, 0x01, 'IBM VGA', 'iCE colours', 'bazgr', 'bazgr tests', '')
    open(folder + '/ice.ans', 'wb').write(data)


def nine(folder):
    art = Ansi()
    for row in range(25):
        for column in range(80):
            code = 0xC0 + (row * 80 + column) % 32 if column < 64 else 0xB0 + (column % 3)
            art.cell(code, 1 + (row + column) % 15, (row // 3) % 8)
        art.newline(True)
    data = art.data() + sauce(1, 1, 80, 25, 0x04, 'IBM VGA', '9-pixel cells', 'bazgr', 'bazgr tests', '20261224')
    open(folder + '/nine.ans', 'wb').write(data)


def own_font(folder):
    width, height = 40, 20
    out = b'XBIN\x1a' + struct.pack('<HHBB', width, height, 16, 0x01 | 0x02)
    # A palette of its own: greys and greens.
    for colour in range(16):
        out += bytes([colour * 4, min(63, colour * 4 + 12), colour * 2])
    # A font of its own: stripes and checks, and letters slanted.
    random_glyph = random.Random(2)
    for glyph in range(256):
        kind = glyph % 4
        rows = []
        for y in range(16):
            if kind == 0:
                rows.append(0xFF if y % (2 + glyph % 5) == 0 else 0)
            elif kind == 1:
                rows.append(0xAA if (y + glyph) % 2 else 0x55)
            elif kind == 2:
                rows.append((0x81 << (y % 8)) & 0xFF | (glyph & 0x0F))
            else:
                rows.append(random_glyph.randrange(256) if 2 <= y < 14 else 0)
        out += bytes(rows)
    random_cell = random.Random(3)
    for row in range(height):
        for column in range(width):
            out += bytes([random_cell.randrange(256), random_cell.randrange(256) & 0x7F])
    out += sauce(6, 0, width, height, 0, '', 'A font of its own', 'bazgr', 'bazgr tests', '20261224')
    open(folder + '/own_font.xb', 'wb').write(out)


def scene(folder):
    """A landscape for the README: sky, sun, hills and a framed name."""
    art = Ansi()
    width, height = 80, 25
    title = ' bazgrconv: art whole '
    for row in range(height):
        for column in range(width):
            dx, dy = (column - 60) / 2.0, row - 5
            hill = 16 + int(3 * math.sin(column / 7.0)) + (column % 13 == 0)
            far = 13 + int(2 * math.cos(column / 11.0))
            box_left, box_top = 8, 4
            inside = box_left <= column < box_left + len(title) + 2 and box_top <= row <= box_top + 2
            if inside:
                c, r = column - box_left, row - box_top
                if r == 1 and 0 < c <= len(title):
                    art.cell(ord(title[c - 1]), 15, 4)
                elif r == 1:
                    art.cell(0xBA, 14, 4)
                else:
                    if c == 0:
                        art.cell(0xC9 if r == 0 else 0xC8, 14, 4)
                    elif c == len(title) + 1:
                        art.cell(0xBB if r == 0 else 0xBC, 14, 4)
                    else:
                        art.cell(0xCD, 14, 4)
            elif dx * dx + dy * dy <= 9:
                art.cell(0xDB, 14, 6)
            elif dx * dx + dy * dy <= 16:
                art.cell(0xB1, 14, 1)
            elif row < far:
                art.cell(SHADES[min(3, row // 4)] if row > 1 else 0x20, 9, 1)
            elif row == far:
                art.cell(0xDC, 2, 1)
            elif row < hill:
                art.cell(0xB0 if (column + row) % 5 else 0xB2, 10, 2)
            elif row == hill:
                art.cell(0xDF, 2, 6)
            else:
                art.cell(0xB1 if (column * 3 + row) % 7 else 0xDB, 6, 0)
        art.newline(True)
    data = art.data() + sauce(1, 1, width, height, 0x02, 'IBM VGA', 'Hills', 'bazgr', 'bazgr tests', '20261224')
    open(folder + '/scene.ans', 'wb').write(data)


folder = sys.argv[1]
scene(folder)
tall(folder)
wide(folder)
ice(folder)
nine(folder)
own_font(folder)
