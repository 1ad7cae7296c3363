#!/usr/bin/env python3
"""Writes the registry file that makes a wine prefix stand in for a Chinese Windows for the
window tests (README.md in this folder says why each value is what it is):
    window-stand-in.py DPI OUT.reg [--no-cjk-links]
The file is UTF-16 with a byte-order mark, the form regedit reads whatever the code page.
--no-cjk-links leaves Tahoma and the dialog faces without their CJK font (no links, and
no SimSun for wine's default links to find): the window tests must then fail, which
shows that they see font linking."""
import struct
import sys

CURRENT_VERSION = r"HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion"

# The real fonts that stand in for those of a Chinese Windows.
YAHEI_STAND_IN = "Noto Sans CJK SC"  # 微软雅黑, the window's text font
SIMSUN_STAND_IN = "WenQuanYi Zen Hei"  # 宋体, the CJK font behind Tahoma
SIMSUN_LINK = "wqy-zenhei.ttc,WenQuanYi Zen Hei"


def quoted(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def multi_string(items):
    data = "".join(item + "\0" for item in items) + "\0"
    raw = data.encode("utf-16-le")
    return "hex(7):" + ",".join("%02x" % byte for byte in raw)


def logfont(height, face, quality):
    """A LOGFONTW as the system keeps its fonts in WindowMetrics: the height in pixels at
    96 dpi (the system scales it to the screen's), normal weight, DEFAULT_CHARSET."""
    fixed = struct.pack("<5l8B", height, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, quality, 0)
    name = face.encode("utf-16-le").ljust(64, b"\0")
    return "hex:" + ",".join("%02x" % byte for byte in fixed + name)


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    dpi, out = int(argv[1]), argv[2]
    links = "--no-cjk-links" not in argv[3:]
    lines = ["Windows Registry Editor Version 5.00", ""]

    def key(name, values):
        lines.append("[" + name + "]")
        for value_name, data in values:
            lines.append(quoted(value_name) + "=" + data)
        lines.append("")

    # The code pages wine last set its font registry for: with these already recorded,
    # no process of the zh_CN session rewrites the values below.
    key(r"HKEY_CURRENT_USER\Software\Wine\Fonts", [("Codepages", quoted("936,936"))])
    # Faces that a Chinese Windows has under these names.
    key(r"HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements",
        [(face, quoted(YAHEI_STAND_IN))
         for face in ("微软雅黑", "Microsoft YaHei", "Microsoft YaHei UI")] +
        # Wine's own default links for Tahoma start with SimSun: without the links
        # the dialog must find no CJK font at all.
        [(face, quoted(SIMSUN_STAND_IN) if links else "-") for face in ("宋体", "SimSun")])
    # A DS_SHELLFONT dialog asking for "MS Shell Dlg" gets "MS Shell Dlg 2", which is
    # Tahoma; wine would give it the locale's SimSun instead.
    key(CURRENT_VERSION + r"\FontSubstitutes",
        [("MS Shell Dlg", quoted("Tahoma")), ("MS Shell Dlg 2", quoted("Tahoma"))])
    link_faces = ("Tahoma", "MS Shell Dlg", "MS Shell Dlg 2", "Microsoft Sans Serif", "Segoe UI")
    key(CURRENT_VERSION + r"\FontLink\SystemLink",
        [(face, multi_string([SIMSUN_LINK]) if links else "-") for face in link_faces])
    key(r"HKEY_CURRENT_USER\Control Panel\Desktop", [("LogPixels", "dword:%08x" % dpi)])
    # Message boxes take the system's message font, which a Chinese Windows keeps as
    # 9-point Microsoft YaHei UI, smoothed (quality 5, ClearType; wine smooths in grey).
    # Wine's own, 8-point "MS Shell Dlg", leaves their Chinese to the font linked behind
    # Tahoma at 11 px, drawn in black and white with strokes missing.
    key(r"HKEY_CURRENT_USER\Control Panel\Desktop\WindowMetrics",
        [("MessageFont", logfont(-12, "Microsoft YaHei UI", 5))])
    # Captions without a window manager, and no 2 s wait at every window close.
    key(r"HKEY_CURRENT_USER\Software\Wine\X11 Driver", [("Managed", quoted("N"))])

    with open(out, "w", encoding="utf-16", newline="\r\n") as reg:
        reg.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
