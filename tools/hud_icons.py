"""The HUD icons' common look: a coloured shape lit a little from the top, with a white sign on it."""

SIGN_RGB = [245, 245, 240]


def draw_icon(size, coverage, colour, sign):
    """RGBA rows of a size x size icon. coverage(x, y) gives the shape's alpha (0 to 1) per pixel;
    sign(u, v) says whether a point is part of the sign, with u, v centred and about -0.6 to 0.6."""
    rows = []
    c = (size - 1) / 2
    for y in range(size):
        row = []
        shade = 1.1 - 0.25 * y / size
        rgb_shape = [min(255, int(ch * shade)) for ch in colour]
        for x in range(size):
            a = coverage(x, y)
            u, v = (x - c) / size * 1.25, (y - c) / size * 1.25
            row += [*(SIGN_RGB if sign(u, v) else rgb_shape), int(255 * a)]
        rows.append(row)
    return rows
