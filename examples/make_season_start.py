#!/usr/bin/env python3
"""Writes a sample season start for a fictional club, as the federation sends it.

The file is the federation's sectioned data file: fixed-width records under the headers
[SLAG] (the club record and the lofts), [STATIONER], [AFSTANDE], [NATTIDER], [KM-FAKTORER],
[INDSKUD] and [KAPFLYVNINGER], in Windows-1252 with CR LF line ends. Put it in the folder that
stands for the diskette drive and import it with Filer > Importer fra Qvn... > "Diskette m.
sæsonstart".

    python3 examples/make_season_start.py [output file]   (default: KAR217.DAT beside this script)
"""

import math
import os
import sys

CLUB_NUMBER = "217"
CLUB_NAME = "Brevdueklub Mågen"  # at most 17 characters
SECTION = "04"
KELVOR_VERSION = "2"

# Loft number, name, marking letter (J or P; a digit leaves the loft unmarked), beginner, position (degrees east, north),
# area, herd (CHR) number.
LOFTS = [
    (1, "Søren Østergaard", "0", False, (9.5312, 55.7094), "7100", "48213"),
    (2, "Hanne og Per Lund", "J", False, (9.5588, 55.7311), "7100", "48377"),
    (3, "Kåre Bjerregaard", "0", False, (9.4921, 55.6842), "7120", "51002"),
    (4, "Lise Møller", "P", True, (9.6130, 55.7508), "7100", "51190"),
    (5, "Jens Ærenlund", "0", False, (9.4410, 55.7260), "7182", "52456"),
    (6, "Ole Vestergaard", "0", False, (9.5874, 55.6903), "7000", "52571"),
    (7, "Birthe Holm", "J", False, (9.5139, 55.7702), "7100", "53018"),
    (8, "Anders Kjær", "0", True, (9.6402, 55.7120), "7000", "53244"),
    (9, "Mads og Ida Friis", "0", False, (9.4705, 55.7489), "7182", "54309"),
    (10, "Niels Bøgh", "0", False, (9.5521, 55.6651), "7120", "54622"),
    (11, "Gitte Andersen", "P", False, (9.6015, 55.7850), "7100", "55075"),
    (12, "Torben Dahl", "0", False, (9.5027, 55.7188), "7100", "55391"),
]

# Station number, name, position (degrees east, north).
STATIONS = [
    ("101", "Padborg", (9.3617, 54.8263)),
    ("102", "Rendsburg", (9.6700, 54.3050)),
    ("103", "Hamburg", (10.0153, 53.5753)),
    ("104", "Bremen", (8.8017, 53.0793)),
    ("105", "Osnabrück", (8.0472, 52.2799)),
    ("106", "Dortmund", (7.4653, 51.5136)),
]

# Week, colour code, station, fee per pigeon (øre), race kind (1 L, 2 M, 3 U, 4 O), games offered
# (pool, elite, zone, DM), loft-game variants (S, A, U, X), entries, sport and marked pigeons per
# loft, DM pigeons per loft, fee per loft (øre).
RACES = [
    (18, "91", "101", 1000, "3", "1100", "1000", 20, 5, 5, 0, 2500),
    (19, "91", "102", 1000, "3", "1100", "1000", 20, 5, 5, 0, 2500),
    (20, "92", "103", 1200, "2", "1110", "1100", 20, 5, 5, 6, 2500),
    (21, "92", "104", 1200, "2", "1110", "1100", 20, 5, 5, 6, 2500),
    (22, "93", "105", 1500, "1", "1111", "1110", 15, 4, 4, 6, 3000),
    (23, "94", "106", 1800, "4", "1111", "1111", 12, 3, 3, 6, 3000),
    (24, "81", "101", 500, " ", "1000", "1000", 25, 5, 5, 0, 0),
]

# Week, start of the night and its end (minute of the day), length (minutes).
NIGHTS = [(week, 1290 + min(week - 18, 6) * 5, 300 - min(week - 18, 6) * 5, 450 - min(week - 18, 6) * 10)
          for week in range(18, 36)]

# Distance (km) and factor of the distance championships.
FACTORS = [(100, 1.0), (200, 1.1), (300, 1.25), (400, 1.4), (500, 1.6)]


def text(value, width):
    """A text field: cut to its width, padded with blanks."""
    return value[:width].ljust(width)


def number(value, width):
    """A number field: digits padded with zeros."""
    digits = str(value)
    if len(digits) > width:
        raise ValueError(f"{value} does not fit in {width} digits")
    return digits.zfill(width)


def coordinate(decimal_degrees):
    """Degrees, minutes, seconds and hundredths of a second, three digits each."""
    hundredths = round(decimal_degrees * 3600 * 100)
    degrees, rest = divmod(hundredths, 3600 * 100)
    minutes, rest = divmod(rest, 60 * 100)
    seconds, hundredths = divmod(rest, 100)
    return "".join(number(v, 3) for v in (degrees, minutes, seconds, hundredths))


def position(east_north):
    east, north = east_north
    return coordinate(east) + coordinate(north)


def metres(a, b):
    """Great-circle distance in metres between two (east, north) positions."""
    (lon1, lat1), (lon2, lat2) = [(math.radians(x), math.radians(y)) for x, y in (a, b)]
    h = math.sin((lat2 - lat1) / 2) ** 2 + math.cos(lat1) * math.cos(lat2) * math.sin((lon2 - lon1) / 2) ** 2
    return round(2 * 6371000 * math.asin(math.sqrt(h)))


def lines():
    yield "[SLAG]"
    yield "99" + text(CLUB_NAME, 17) + CLUB_NUMBER + SECTION + KELVOR_VERSION
    for nr, name, marking, beginner, pos, area, chr_number in LOFTS:
        yield (number(nr, 2) + text(name, 17) + marking + ("B" if beginner else " ") + position(pos)
               + SECTION + text(area, 5) + text(chr_number, 10))
    yield "[STATIONER]"
    for nr, name, pos in STATIONS:
        yield nr + text(name, 17) + position(pos)
    yield "[AFSTANDE]"
    for loft in LOFTS:
        for station in STATIONS:
            yield number(loft[0], 2) + station[0] + number(metres(loft[4], station[2]), 7)
    yield "[NATTIDER]"
    for week, start, end, total in NIGHTS:
        yield number(week, 2) + number(start, 4) + number(end, 3) + number(total, 3)
    yield "[KM-FAKTORER]"
    for km, factor in FACTORS:
        yield number(km, 4) + number(round(factor * 1000), 7)
    yield "[INDSKUD]"
    # Class stakes A1-A6 and B1-B6 (kroner), the pool, elite, loft, zone and DM games, sport
    # pigeons per loft (long, middle, other races), DM pigeons per loft (marathon, long, middle),
    # and the minimum speeds (metres per minute times 1000).
    yield ("".join(number(v, 2) for v in (5, 10, 20, 30, 40, 50, 5, 10, 20, 30, 40, 50))
           + "".join(number(v, 3) for v in (10, 20, 25, 15, 30))
           + "".join(number(v, 2) for v in (3, 4, 5, 6, 6, 6))
           + number(500000, 7) + number(400000, 7))
    yield "[KAPFLYVNINGER]"
    for week, code, station, fee, kind, games, variants, entries, sport, marked, dm, loft_fee in RACES:
        yield (number(week, 2) + code + station + number(fee, 5) + kind + games + variants
               + number(entries, 3) + number(sport, 3) + number(marked, 3) + number(dm, 3) + number(loft_fee, 5))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, f"KAR{CLUB_NUMBER}.DAT")
    data = "".join(line + "\r\n" for line in lines()).encode("cp1252")
    with open(target, "wb") as f:
        f.write(data)
    print(f"{target}: {len(LOFTS)} lofts, {len(STATIONS)} stations, {len(RACES)} races")


if __name__ == "__main__":
    main()
