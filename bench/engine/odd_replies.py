#!/usr/bin/env python3
"""Writes damaged and odd chart replies, made from the engine's two sample replies, into a folder:
every way of reading a reply that the samples themselves do not take (quoted and blank-separated
items, captions, missing and non-text slots, bad counts and prices, `b` and `div` of every
length, escaped and duplicate member names). bench/engine/same-output.sh renders them with both
builds beside the fixtures.

usage: odd_replies.py FOLDER
"""
import copy
import json
import os
import sys

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "engine", "fixtures")


def load(name):
    with open(os.path.join(FIXTURES, name), encoding="utf-8") as f:
        return json.load(f)


def main(folder):
    fifteen = load("sample_15min.json")
    day = load("sample_23day.json")
    replies = {}

    def variant(name, change, source=fifteen):
        reply = copy.deepcopy(source)
        change(reply)
        replies[name] = json.dumps(reply, ensure_ascii=False)

    def captions(reply):
        for key in list(reply["d"]):
            reply["d"][key] += ",12-" + key[1:]

    variant("blanks", lambda r: r["d"].update(t4=" 3310, 1310 ,1928,3986,834,2066,1990,1364"))
    variant("quoted", lambda r: r["d"].update(t4='"3310","1,310",1928,3986,834,2066,1990,1364'))
    variant("caption", lambda r: r["d"].update(t4=r["d"]["t4"] + ",0930"))
    variant("caption_chinese", lambda r: r["d"].update(t4=r["d"]["t4"] + ",早盘"))
    variant("captions", captions)
    variant("d_missing_slot", lambda r: r["d"].pop("t5"))
    variant("d_bad_retail", lambda r: r["d"].update(t7="2924,1456,1375,1952,1520,x,1395,1142"))
    variant("d_bad_main", lambda r: r["d"].update(t7="2924,1456,y,1952,1520,1,1395,1142"))
    variant("d_short", lambda r: r["d"].update(t7="2924,1456"))
    variant("d_number", lambda r: r["d"].update(t3=12))
    variant("d_empty", lambda r: r.update(d={}))
    variant("d_text", lambda r: r.update(d="x"))
    variant("d_extra_names", lambda r: r["d"].update({"t0": "1,2", "t01": "x", "t24": "y", "tt": "z", "t100": "q"}))
    variant("d_eleven_digits", lambda r: r["d"].update(t2="99999999999,1,1,1,1,1,1,1"))
    variant("d_extremes", lambda r: r["d"].update(t2="2147483647,2147483647,-2147483648,1,1,1,1,1"))
    variant("d_signs", lambda r: r["d"].update(t2="+1918,-1755,2484,3728,1467,1483,2234,880"))
    variant("d_nul", lambda r: r["d"].update(t2="1918,1755\u00002484,3728,1467,1483,2234,880"))
    variant("d_trailing_comma", lambda r: r["d"].update(t2="1918,1755,2484,3728,1467,1483,2234,880,"))
    variant("k_missing", lambda r: r.pop("k"))
    variant("k_array", lambda r: r.update(k=[1, 2]))
    variant("k_short", lambda r: r["k"].update(t3="1,2"))
    variant("k_three", lambda r: r["k"].update(t3="1496,1497,1499"))
    variant("k_bad", lambda r: r["k"].update(t3="a,b,c,d"))
    variant("k_blanks", lambda r: r["k"].update(t3="1496, 1497,1499, 1495"))
    variant("k_missing_slot", lambda r: r["k"].pop("t10"))
    variant("k_number", lambda r: r["k"].update(t3=1496))
    variant("b_empty", lambda r: r.update(b=""))
    variant("b_missing", lambda r: r.pop("b", None))
    variant("b_five", lambda r: r.update(b="1490,1491,1492,1493,1494"))
    variant("b_thirty", lambda r: r.update(b=",".join(str(1480 + i) for i in range(30))))
    variant("b_bad", lambda r: r.update(b='1490,x,"1,2", 7'))
    variant("div_missing", lambda r: r.pop("div", None))
    variant("div_one", lambda r: r.update(div="5000"))
    variant("div_bad", lambda r: r.update(div="a,b"))
    variant("day_captions", captions, day)
    variant("day_missing_slot", lambda r: r["d"].pop("t20"), day)
    text = json.dumps(fifteen)
    replies["escaped_text"] = text.replace('"t1": "1706', '"t1": "\\u0031706')
    replies["duplicate_name"] = text.replace('"t1": "1706,2949', '"t1": "1,2,3,4,5,6,7,8", "t1": "1706,2949')
    replies["escaped_name"] = text.replace('"t2": "1918', '"\\u00742": "1918')

    os.makedirs(folder, exist_ok=True)
    for name, reply in replies.items():
        with open(os.path.join(folder, name + ".json"), "w", encoding="utf-8") as f:
            f.write(reply)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
