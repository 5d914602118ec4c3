#!/usr/bin/env python3
"""Design aid: how exposed is the quickest unseen route of each level?

    report.py [map ...]

For every map: the tiles guards walk (the path-finder's routes between every pair of patrol
points and guard starts), the tiles their cones can reach from there (130 ahead, one tile to each
side, stopped by walls), and the route start -> boss(es) -> farther door that crosses the fewest
watched tiles. Prints route seconds, watched tiles on it, the longest watched stretch, and the
escape race: the ninja's time from the boss to the farther door against the quickest guard's
time to it at the alarm step. Not part of the build.
"""
import heapq
import math
import os
import sys
from collections import deque

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import build  # noqa: E402

TILE = build.TILE


class Grid:
    def __init__(self, src, legend):
        self.src, self.w, self.h = src, src.width, src.height
        self.logic = [[legend[src.char(c, r)]["logic"] for c in range(src.width)] for r in range(src.height)]
        self.obj = {n: (int(c), int(r)) for n, c, r in src.objects}

    def wall(self, c, r):
        return not (0 <= c < self.w and 0 <= r < self.h) or self.logic[r][c] in ("wall", "hideout")

    def joy(self, c, r):
        return 0 <= c < self.w and 0 <= r < self.h and self.logic[r][c] != "wall"

    def astar(self, c, r):
        return not self.wall(c, r)

    def bfs(self, start, rule):
        prev = {start: None}
        q = deque([start])
        while q:
            c, r = q.popleft()
            for dc, dr in ((0, -1), (-1, 0), (0, 1), (1, 0)):
                n = (c + dc, r + dr)
                if n not in prev and rule(*n):
                    prev[n] = (c, r)
                    q.append(n)
        return prev

    def path(self, a, b, rule):
        prev = self.bfs(a, rule)
        if b not in prev:
            return None
        out = [b]
        while prev[out[-1]] is not None:
            out.append(prev[out[-1]])
        return out[::-1]

    def cone(self, c, r, dc, dr):
        seen = set()
        depth = 3  # 130 points: a little over three tiles
        for side in (-1, 0, 1):
            sc, sr = (c + side * abs(dr), r + side * abs(dc))
            if self.wall(sc, sr):
                continue
            for k in range(1, depth + 1):
                t = (sc + dc * k, sr + dr * k)
                if self.wall(*t):
                    break
                seen.add(t)
        return seen


def watch_map(src, legend):
    g = Grid(src, legend)
    names = [n for n, _, _ in src.objects]
    anchors = [g.obj[n] for n in names if n.startswith(("ai", "baobiao"))]
    walked, watched = set(), set()
    for a in anchors:
        for b in anchors:
            p = g.path(a, b, g.astar) if a != b else [a]
            if not p:
                continue
            for i, t in enumerate(p):
                walked.add(t)
                if i + 1 < len(p):
                    dc, dr = p[i + 1][0] - t[0], p[i + 1][1] - t[1]
                    watched |= g.cone(*t, dc, dr)
    for n in names:  # the look-around at every patrol point
        if n.startswith("ai"):
            for d in ((0, -1), (-1, 0), (0, 1), (1, 0)):
                watched |= g.cone(*g.obj[n], *d)
    watched |= walked
    return g, names, watched


def show(src, legend):
    g, names, watched = watch_map(src, legend)
    for r in range(src.height):
        print("".join("*" if (c, r) in watched and src.rows[r][c] not in "W#~L" else src.rows[r][c]
                      for c in range(src.width)))


def analyse(src, legend):
    g, names, watched = watch_map(src, legend)
    bosses = ["boss1", "boss2"] if "boss2" in g.obj else ["boss"]
    legs = []
    here = g.obj["zhujue"]
    for i, b in enumerate(bosses):
        if i == 1:
            legs.append((here, g.obj["men1"]))
            here = g.obj["men2"]
        legs.append((here, g.obj[b]))
        here = g.obj[b]
    kill = here
    doors = [g.obj["jing1"], g.obj["jing2"]]
    far = max(doors, key=lambda d: (math.dist(d, kill), doors.index(d)))
    legs.append((kill, far))
    total_tiles, exposed, longest = 0, 0, 0
    for a, b in legs:
        p = cheapest(g, a, b, watched)
        if p is None:
            return f"{src.name}: no route {a}->{b}"
        total_tiles += len(p) - 1
        run = 0
        for t in p[1:]:
            if t in watched:
                exposed += 1
                run += 1
                longest = max(longest, run)
            else:
                run = 0
    secs = total_tiles * TILE / 325 + 2.5 * len(bosses) + 0.6 * (len(bosses) - 1)
    esc = g.path(kill, far, g.joy)
    her = (len(esc) - 1) * TILE / 325 if esc else -1
    race = []
    for n in names:
        if n.startswith(("ai", "baobiao")):
            p = g.path(g.obj[n], far, g.astar)
            if p:
                race.append((len(p) - 1, n))
    race.sort()
    return (f"{src.name:10s} route {secs:5.1f}s  watched {exposed:2d} (longest {longest})  "
            f"escape {her:4.1f}s vs nearest guard point {race[0][1] if race else '-'} "
            f"{race[0][0] if race else 0} tiles")


def cheapest(g, a, b, watched):
    """Dijkstra with a heavy price on watched tiles (joystick walkability)."""
    dist = {a: 0}
    prev = {a: None}
    heap = [(0, a)]
    while heap:
        d, cur = heapq.heappop(heap)
        if cur == b:
            break
        if d > dist[cur]:
            continue
        c, r = cur
        for dc, dr in ((0, -1), (-1, 0), (0, 1), (1, 0)):
            n = (c + dc, r + dr)
            if not g.joy(*n):
                continue
            nd = d + (8 if n in watched else 1)
            if nd < dist.get(n, 1e9):
                dist[n] = nd
                prev[n] = cur
                heapq.heappush(heap, (nd, n))
    if b not in prev:
        return None
    out = [b]
    while prev[out[-1]] is not None:
        out.append(prev[out[-1]])
    return out[::-1]


def main():
    legend, levels, stages, sources = build.load_all()
    args = sys.argv[1:]
    draw = "--show" in args
    wanted = [a for a in args if a != "--show"] or sorted(sources, key=build._natural)
    for name in wanted:
        print(analyse(sources[name], legend))
        if draw:
            show(sources[name], legend)


if __name__ == "__main__":
    main()
