#!/usr/bin/env python3
"""Writes the status window's pictures as SVG files into resources/art.

The pictures share one drawing of the printer seen from the front; each status adds its own
light colour, parts (paper, lid) and a badge. Run it again after changing a drawing:
    tools/gen_art.py resources/art
The build renders the SVG files to PNG with svg2png (resources/art/CMakeLists.txt)."""
import os
import sys

INK = {"cyan": "#1fa9e1", "magenta": "#d6247c", "yellow": "#f2c500", "black": "#2b2f33"}
LIGHT = {"green": "#35c46a", "orange": "#f39c12", "red": "#e0433a", "blue": "#3a8ee6", "grey": "#9aa3ad"}


def svg(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">\n{body}</svg>\n')


def printer(light, paper_in=True, paper_out=0, lid_open=False, jam=False, faded=False):
    """The printer on a 111 x 88 canvas. paper_out: length of the sheet leaving the printer."""
    body = "#c9ced5" if faded else "#dfe3e8"
    edge = "#8f98a3"
    parts = ['<ellipse cx="55" cy="80" rx="46" ry="5" fill="#000" opacity="0.12"/>']
    if paper_in:
        parts.append('<path d="M33 26 L37 6 H74 L78 26 Z" fill="#fff" stroke="#b8c0c8" stroke-width="1"/>')
        parts.append('<path d="M41 12 H70 M40 17 H71" stroke="#d5dbe1" stroke-width="1.5"/>')
    parts.append(f'<rect x="10" y="26" width="91" height="46" rx="7" fill="{body}" stroke="{edge}" stroke-width="1.5"/>')
    if lid_open:
        parts.append(f'<path d="M16 27 L26 8 H86 L96 27 Z" fill="#eef1f4" stroke="{edge}" stroke-width="1.5"/>')
        parts.append('<rect x="20" y="28" width="71" height="12" rx="2" fill="#3b4249"/>')
        for i, colour in enumerate(("black", "cyan", "magenta", "yellow")):
            parts.append(f'<rect x="{27 + i * 15}" y="29" width="11" height="10" rx="1.5" fill="{INK[colour]}"/>')
    else:
        parts.append(f'<rect x="16" y="28" width="79" height="10" rx="3" fill="#eef1f4" stroke="{edge}" stroke-width="1"/>')
    parts.append('<rect x="22" y="52" width="67" height="5" rx="2" fill="#434b54"/>')
    if paper_out:
        parts.append(f'<rect x="30" y="55" width="51" height="{paper_out}" fill="#fff" stroke="#b8c0c8" stroke-width="1"/>')
        for line in range(1, paper_out // 4 + 1):
            y = 55 + line * 4 - 1
            if y < 55 + paper_out - 1:
                parts.append(f'<path d="M35 {y} H{70 - line % 3 * 8}" stroke="#aeb6bf" stroke-width="1.2"/>')
    if jam:
        parts.append('<path d="M32 55 L38 63 L44 56 L51 65 L58 56 L65 64 L72 55 L79 62" fill="none" stroke="#fff" '
                     'stroke-width="5" stroke-linejoin="round"/>')
        parts.append('<path d="M32 55 L38 63 L44 56 L51 65 L58 56 L65 64 L72 55 L79 62" fill="none" stroke="#b8c0c8" '
                     'stroke-width="1" stroke-linejoin="round"/>')
    parts.append(f'<rect x="78" y="42" width="17" height="6" rx="3" fill="#5b646e"/>')
    parts.append(f'<circle cx="90" cy="45" r="2.2" fill="{LIGHT[light]}"/>')
    parts.append('<circle cx="83" cy="45" r="1.6" fill="#aab2bb"/>')
    return "\n".join(parts) + "\n"


def badge(colour, symbol, glow=False):
    """A round sign at the lower right with a white symbol."""
    halo = f'<circle cx="93" cy="68" r="17" fill="{colour}" opacity="0.3"/>\n' if glow else ""
    return (halo + f'<circle cx="93" cy="68" r="13" fill="{colour}" stroke="#fff" stroke-width="2"/>\n'
            + SYMBOLS[symbol] + "\n")


SYMBOLS = {
    "check": '<path d="M87 68 L91.5 72.5 L99.5 63.5" fill="none" stroke="#fff" stroke-width="3" stroke-linecap="round" '
             'stroke-linejoin="round"/>',
    "cross": '<path d="M88 63 L98 73 M98 63 L88 73" stroke="#fff" stroke-width="3" stroke-linecap="round"/>',
    "bang": '<path d="M93 61 V70" stroke="#fff" stroke-width="3.2" stroke-linecap="round"/>'
            '<circle cx="93" cy="75" r="1.9" fill="#fff"/>',
    "hourglass": '<path d="M88 61 H98 L93 68 L98 75 H88 L93 68 Z" fill="#fff"/>',
    "drop": '<path d="M93 60 C96 65 99 68 99 71 A6 6 0 0 1 87 71 C87 68 90 65 93 60 Z" fill="#fff"/>',
    "half_drop": '<path d="M93 60 C96 65 99 68 99 71 A6 6 0 0 1 87 71 C87 68 90 65 93 60 Z" fill="none" stroke="#fff" '
                 'stroke-width="1.8"/><path d="M87.4 71 H98.6 A5.6 5.6 0 0 1 87.4 71 Z" fill="#fff"/>',
    "sheet": '<path d="M88 61 H96 L99 64 V75 H88 Z" fill="#fff"/><path d="M90 66 H97 M90 69 H97 M90 72 H95" '
             'stroke="#f39c12" stroke-width="1.2"/>',
    "lid": '<path d="M87 72 H99 M88 72 L91 62 H98" fill="none" stroke="#fff" stroke-width="2.5" stroke-linecap="round" '
           'stroke-linejoin="round"/>',
    "link": '<path d="M86 71 L90 67 M96 69 L100 65" stroke="#fff" stroke-width="3" stroke-linecap="round"/>'
            '<path d="M91 63 L95 73" stroke="#fff" stroke-width="1.5" stroke-dasharray="2 2"/>',
    "sparkle": '<path d="M93 60 L95 66 L101 68 L95 70 L93 76 L91 70 L85 68 L91 66 Z" fill="#fff"/>',
    "wrench": '<path d="M88 74 L95 67" stroke="#fff" stroke-width="3.2" stroke-linecap="round"/>'
              '<circle cx="96.5" cy="65.5" r="4" fill="none" stroke="#fff" stroke-width="2.4"/>',
}

# Status pictures: id -> drawing.
STATUS = {
    750: ("communication error", printer("grey", faded=True) + badge("#7d8791", "link")),
    751: ("busy", printer("blue", paper_out=6) + badge(LIGHT["blue"], "hourglass")),
    752: ("paper jam", printer("orange", jam=True) + badge(LIGHT["orange"], "bang")),
    753: ("cleaning", printer("blue") + badge(LIGHT["blue"], "sparkle")),
    754: ("ink low", printer("orange") + badge(LIGHT["orange"], "half_drop")),
    755: ("ink empty", printer("red") + badge(LIGHT["red"], "drop")),
    756: ("service required", printer("red") + badge(LIGHT["red"], "wrench")),
    757: ("out of paper", printer("orange", paper_in=False) + badge(LIGHT["orange"], "sheet")),
    758: ("printer error", printer("red") + badge(LIGHT["red"], "cross")),
    759: ("ready", printer("green") + badge(LIGHT["green"], "check")),
    760: ("paper needs attention", printer("orange", paper_in=False) + badge(LIGHT["orange"], "bang")),
    761: ("ink cartridge needs attention", printer("orange") + badge(LIGHT["orange"], "drop")),
    762: ("cover open", printer("orange", lid_open=True) + badge(LIGHT["orange"], "lid")),
    # Second frames: the same scene with the badge lit up, so the two frames blink.
    770: ("paper needs attention, lit", printer("orange", paper_in=False) + badge("#ffb43a", "sheet", glow=True)),
    823: ("cover or paper, lit", printer("orange", lid_open=True) + badge("#ffb43a", "bang", glow=True)),
    # Printing animation.
    589: ("printing 1", printer("green", paper_out=6)),
    590: ("printing 2", printer("green", paper_out=14)),
    591: ("printing 3", printer("green", paper_out=22)),
}


def banner():
    drops = "".join(f'<circle cx="{92 + i * 7}" cy="30" r="2.6" fill="{INK[c]}"/>'
                    for i, c in enumerate(("cyan", "magenta", "yellow", "black")))
    return svg(120, 42,
               '<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#1d4f7a"/>'
               '<stop offset="1" stop-color="#2b7bb9"/></linearGradient></defs>\n'
               '<rect x="0" y="0" width="120" height="42" rx="6" fill="url(#g)"/>\n'
               '<path d="M0 34 Q60 24 120 34 V42 H0 Z" fill="#fff" opacity="0.12"/>\n'
               '<text x="10" y="25" font-family="DejaVu Sans, Arial, sans-serif" font-size="17" font-weight="bold" '
               'fill="#fff" letter-spacing="0.5">Vequor</text>\n'
               '<text x="11" y="36" font-family="DejaVu Sans, Arial, sans-serif" font-size="6.5" fill="#cfe3f3">'
               'Status Monitor</text>\n' + drops + "\n")


ICON_BODY = ('<rect x="8" y="3" width="16" height="9" fill="#fff" stroke="#8f98a3"/>\n'
             '<rect x="2" y="10" width="28" height="14" rx="3" fill="#dfe3e8" stroke="#6f7883" stroke-width="1.5"/>\n'
             '<rect x="7" y="19" width="18" height="2.5" rx="1" fill="#434b54"/>\n'
             '<path d="M23 14 C25 17 27.5 19 27.5 22 A4.5 4.5 0 0 1 18.5 22 C18.5 19 21 17 23 14 Z" fill="#1fa9e1" '
             'stroke="#fff" stroke-width="1"/>\n')


def icon(size_hint):
    """The window icon: a small printer with a coloured drop."""
    del size_hint
    return svg(32, 32, ICON_BODY)


def status_icon():
    """The small sign beside the status: an information mark."""
    return svg(16, 16,
               '<circle cx="8" cy="8" r="7" fill="#2b7bb9"/>\n'
               '<circle cx="8" cy="4.6" r="1.3" fill="#fff"/>\n'
               '<path d="M8 7.2 V12" stroke="#fff" stroke-width="2" stroke-linecap="round"/>\n')


def tray_choice(colour, crossed=False):
    """A tray icon the preferences offer: the printer on a tile of the choice's colour; crossed
    out when no icon is shown."""
    body = (f'<rect x="1" y="1" width="30" height="30" rx="5" fill="{colour}"/>\n'
            '<rect x="10" y="6" width="12" height="7" fill="#fff"/>\n'
            '<rect x="5" y="11" width="22" height="11" rx="2" fill="#eef1f4" stroke="#434b54"/>\n'
            '<rect x="9" y="18" width="14" height="2" fill="#434b54"/>\n')
    if crossed:
        body += '<path d="M4 28 L28 4" stroke="#e0433a" stroke-width="3" stroke-linecap="round"/>\n'
    return svg(32, 32, body)


def tray_area():
    """The notification area sign beside the tray icon choices: a panel with a small printer."""
    return svg(32, 32,
               '<rect x="1" y="18" width="30" height="12" rx="2" fill="#434b54"/>\n'
               '<rect x="19" y="20" width="9" height="8" rx="1.5" fill="#3a8ee6"/>\n'
               '<rect x="21" y="22" width="5" height="3" fill="#fff"/>\n'
               '<circle cx="6" cy="24" r="2" fill="#9aa3ad"/><circle cx="12" cy="24" r="2" fill="#9aa3ad"/>\n'
               '<path d="M23.5 4 V15 M19 11 L23.5 15.5 L28 11" fill="none" stroke="#3a8ee6" stroke-width="2.5" '
               'stroke-linecap="round" stroke-linejoin="round"/>\n')


# The tray menu's item pictures, 16 x 16 on a 32 x 32 canvas: (title, drawing).
MENU_PICTURES = {
    920: ("Nozzle check", '<rect x="4" y="3" width="24" height="26" rx="2" fill="#fff" stroke="#434b54" stroke-width="2"/>\n'
          '<path d="M9 9 V23" stroke-width="3" stroke-dasharray="3 1.5" '
          f'stroke="{INK["cyan"]}"/>\n<path d="M14 9 V23" stroke="{INK["magenta"]}" stroke-width="3" stroke-dasharray="3 1.5"/>\n'
          f'<path d="M19 9 V23" stroke="{INK["yellow"]}" stroke-width="3" stroke-dasharray="3 1.5"/>\n'
          f'<path d="M24 9 V23" stroke="{INK["black"]}" stroke-width="3" stroke-dasharray="3 1.5"/>\n'),
    921: ("Head cleaning", '<rect x="5" y="4" width="22" height="10" rx="2" fill="#434b54"/>\n'
          '<path d="M9 18 C11 22 7 24 9 28 M16 18 C18 22 14 24 16 28 M23 18 C25 22 21 24 23 28" fill="none" '
          f'stroke="{LIGHT["blue"]}" stroke-width="2.5" stroke-linecap="round"/>\n'),
    922: ("Print head alignment", '<rect x="4" y="3" width="24" height="26" rx="2" fill="#fff" stroke="#434b54" stroke-width="2"/>\n'
          f'<path d="M9 10 H23 M9 16 H23 M9 22 H23" stroke="{INK["black"]}" stroke-width="2.5"/>\n'
          f'<path d="M16 6 V26" stroke="{LIGHT["blue"]}" stroke-width="2" stroke-dasharray="2 2"/>\n'),
    923: ("Automatic head cleaning", '<rect x="5" y="4" width="22" height="10" rx="2" fill="#434b54"/>\n'
          '<path d="M10 18 C12 22 8 24 10 28 M17 18 C19 22 15 24 17 28" fill="none" '
          f'stroke="{LIGHT["blue"]}" stroke-width="2.5" stroke-linecap="round"/>\n'
          f'<circle cx="25" cy="23" r="6" fill="{LIGHT["green"]}"/>\n'
          '<path d="M25 19.5 V23 L27.5 24.5" fill="none" stroke="#fff" stroke-width="1.8" stroke-linecap="round"/>\n'),
    925: ("Driver update", f'<rect x="3" y="3" width="26" height="26" rx="4" fill="{LIGHT["blue"]}"/>\n'
          '<path d="M16 8 V22 M10 16 L16 22 L22 16" fill="none" stroke="#fff" stroke-width="3" stroke-linecap="round" '
          'stroke-linejoin="round"/>\n<path d="M9 25 H23" stroke="#fff" stroke-width="2.5" stroke-linecap="round"/>\n'),
    930: ("Order ink", '<path d="M3 6 H8 L11 21 H25 L28 10 H10" fill="none" stroke="#434b54" stroke-width="2.5" '
          f'stroke-linejoin="round"/>\n<circle cx="13" cy="26" r="2.2" fill="#434b54"/><circle cx="23" cy="26" r="2.2" fill="#434b54"/>\n'
          f'<path d="M19 4 C21 7 23 9 23 11 A4 4 0 0 1 15 11 C15 9 17 7 19 4 Z" fill="{INK["magenta"]}"/>\n'),
    950: ("Support on the web", f'<circle cx="16" cy="16" r="12.5" fill="#fff" stroke="{LIGHT["blue"]}" stroke-width="2.5"/>\n'
          f'<ellipse cx="16" cy="16" rx="5.5" ry="12.5" fill="none" stroke="{LIGHT["blue"]}" stroke-width="2"/>\n'
          f'<path d="M3.5 16 H28.5 M6 9.5 H26 M6 22.5 H26" stroke="{LIGHT["blue"]}" stroke-width="2"/>\n'),
}


def turning_sheet(frame):
    """A sheet being turned over for its second side: front up, half turned, back up."""
    parts = ['<ellipse cx="55" cy="80" rx="40" ry="5" fill="#000" opacity="0.12"/>']
    arrow = ('<path d="M30 40 C34 24 44 14 60 12" fill="none" stroke="#f39c12" stroke-width="2.5"/>'
             '<path d="M56 8 L62 12 L56 16 Z" fill="#f39c12"/>')
    if frame == 1:
        parts.append('<path d="M46 16 L64 22 V72 L46 66 Z" fill="#eef1f4" stroke="#5b646e" stroke-width="1.5"/>')
        parts.append('<path d="M64 22 L82 16 V66 L64 72 Z" fill="#fff" stroke="#5b646e" stroke-width="1.5"/>')
        parts.append(arrow)
    else:
        parts.append('<rect x="46" y="16" width="38" height="50" rx="2" fill="#fff" stroke="#5b646e" stroke-width="1.5"/>')
    if frame == 0:
        parts.append('<path d="M52 26 H78 M52 32 H78 M52 38 H72 M52 44 H78 M52 50 H66" stroke="#3a7bd5" stroke-width="2"/>')
    if frame == 2:
        parts.append(arrow)
        parts.append('<text x="65" y="48" font-family="DejaVu Sans" font-size="14" text-anchor="middle" '
                     'fill="#8f98a3">2</text>')
    return "\n".join(parts) + "\n"


# Double-sided printing animation.
TURNING = {
    30500: "double-sided printing, front side up",
    30501: "double-sided printing, turning over",
    30502: "double-sided printing, back side up",
}


def speaker():
    """The sound sign beside the sound check box."""
    return svg(32, 32,
               '<path d="M4 12 H10 L18 5 V27 L10 20 H4 Z" fill="#3a8ee6" stroke="#1d4f7a" stroke-width="1.5"/>\n'
               '<path d="M22 11 Q26 16 22 21 M25 7 Q32 16 25 25" fill="none" stroke="#1d4f7a" stroke-width="2" '
               'stroke-linecap="round"/>\n')


# The ink icons of the ink information dialog: a cartridge of the ink's colour with a drop.
INK_ICONS = {
    779: ("black", "#2b2f33"), 780: ("matte black", "#4a4d50"), 781: ("cyan", "#1fa9e1"),
    782: ("magenta", "#d6247c"), 783: ("light cyan", "#8fd3f0"), 784: ("light magenta", "#ef93c0"),
    785: ("yellow", "#f2c500"), 786: ("light black", "#7d8489"), 787: ("blue", "#2f5fd0"),
    788: ("light light black", "#b3b9be"), 789: ("clear", "#e8edf2"), 790: ("orange", "#f08a1c"),
    791: ("green", "#2fa05a"),
}


def ink_icon(title, colour):
    """A cartridge seen from the front: its ink window in the ink's colour and a drop on the label."""
    return svg(32, 32,
               f'<title>{title}</title>\n'
               '<rect x="7" y="2" width="18" height="28" rx="3" fill="#eef1f4" stroke="#5b646e" stroke-width="1.5"/>\n'
               '<rect x="12" y="0.8" width="8" height="3" rx="1" fill="#5b646e"/>\n'
               f'<rect x="10" y="15" width="12" height="12" rx="1.5" fill="{colour}" stroke="#434b54" stroke-width="0.8"/>\n'
               f'<path d="M16 5 C18 8 20 10 20 11.5 A4 4 0 0 1 12 11.5 C12 10 14 8 16 5 Z" fill="{colour}" '
               'stroke="#434b54" stroke-width="0.8"/>\n')


# The package pictures of the ink cartridges (the package pop-up), by bitmap id: the label and the
# ink colours on the box.
PACKAGES = {
    31199: ("CL", ["#1fa9e1", "#d6247c", "#f2c500"]),
    31200: ("BK", ["#2b2f33"]),
    31201: ("C", ["#1fa9e1"]),
    31202: ("M", ["#d6247c"]),
    31203: ("Y", ["#f2c500"]),
    31204: ("LC", ["#7fd3f2"]),
    31205: ("LM", ["#f08cc0"]),
    31206: ("DY", ["#c99a00"]),
    31207: ("GR", ["#3fa34d"]),
    31208: ("PH", ["#1a1a1a"]),
    31209: ("MB", ["#4a4f55"]),
    31210: ("RD", ["#d93a2b"]),
    31221: ("BL", ["#2d5fc4"]),
    31222: ("CLR", ["#e8eef4"]),
    31223: ("LGY", ["#b5bcc4"]),
}


def package(label, colours):
    """A cartridge's retail box seen from the front, 150 x 200: the brand band, the cartridge in
    its ink colours and the colour letters a shop assistant looks for."""
    parts = ['<rect x="14" y="8" width="122" height="184" rx="6" fill="#f4f6f8" stroke="#434b54" stroke-width="2"/>',
             '<rect x="14" y="8" width="122" height="34" rx="6" fill="#1d4f91"/>',
             '<rect x="14" y="30" width="122" height="12" fill="#1d4f91"/>',
             '<text x="75" y="31" font-family="DejaVu Sans" font-size="17" font-weight="bold" fill="#fff" '
             'text-anchor="middle">Vequor</text>',
             '<rect x="45" y="56" width="60" height="82" rx="5" fill="#dfe3e8" stroke="#434b54" stroke-width="1.5"/>',
             '<rect x="60" y="50" width="30" height="8" rx="2" fill="#5b646e"/>']
    band = 50 / len(colours)
    for i, colour in enumerate(colours):
        parts.append(f'<rect x="{50 + i * band:.1f}" y="78" width="{band:.1f}" height="55" fill="{colour}"/>')
    parts.append(f'<text x="75" y="170" font-family="DejaVu Sans" font-size="26" font-weight="bold" fill="#2b2f33" '
                 f'text-anchor="middle">{label}</text>')
    return svg(150, 200, f"<title>{label} ink cartridge package</title>\n" + "\n".join(parts) + "\n")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "art")
    os.makedirs(out, exist_ok=True)
    files = {f"{pid}.svg": svg(111, 88, f"<title>{title}</title>\n" + body) for pid, (title, body) in STATUS.items()}
    for frame, (pid, title) in enumerate(TURNING.items()):
        files[f"{pid}.svg"] = svg(111, 88, f"<title>{title}</title>\n" + turning_sheet(frame))
    files["595.svg"] = banner()
    files["621.svg"] = icon(32)
    files["631.svg"] = status_icon()
    files["500.svg"] = tray_choice(LIGHT["grey"], crossed=True)
    files["501.svg"] = tray_choice(LIGHT["blue"])
    files["502.svg"] = tray_choice(LIGHT["green"])
    files["503.svg"] = tray_choice(LIGHT["orange"])
    # The tray program's icons, in the colours the preferences offer.
    files["700.svg"] = tray_choice(LIGHT["blue"])
    files["701.svg"] = tray_choice(LIGHT["green"])
    files["702.svg"] = tray_choice(LIGHT["orange"])
    for pid, (title, body) in MENU_PICTURES.items():
        files[f"{pid}.svg"] = svg(32, 32, f"<title>{title}</title>\n" + body)
    files["611.svg"] = tray_area()
    files["612.svg"] = speaker()
    for pid, (title, colour) in INK_ICONS.items():
        files[f"{pid}.svg"] = ink_icon(title + " ink", colour)
    for pid, (label, colours) in PACKAGES.items():
        files[f"{pid}.svg"] = package(label, colours)
    for name, text in files.items():
        with open(os.path.join(out, name), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
