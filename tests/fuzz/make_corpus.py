#!/usr/bin/env python3
"""Writes the seed corpus of the host-call fuzzer: realistic host sessions
in the byte format HostCallFuzzer.cpp reads. Run it again only when that
format changes:  python3 tests/fuzz/make_corpus.py tests/fuzz/corpus
"""

import os
import sys

# Operation bytes, in the order of Session::Run's table.
(INIT, DEINIT, INSTANTIATE, DEINSTANTIATE, FRAMES, SET_PARAM, READ_PARAM,
 SET_TIME, SET_BEAT, RESIZE, HOST_RESIZE, CONNECTION, ANY_CODE) = range(13)

LIVE0, LIVE1, NULL_ID, STALE = 0x00, 0x01, 0xA0, 0xB0
POINTER = 0x20     # input mode: a valid struct, no garbage in the upper half
NEXT_FRAME = 0x00  # time: the next frame at 30 fps
PICTURE, EXACT, OPAQUE = 0x00, 0x01, 0x03  # input records, as they are

# Sane viewport / host sizes by index into kSaneSizes.
S64x36, S48x27, S64x16, S32x18 = 0, 1, 2, 3

# Parameter indices and value bytes.
GLOW, VOLUME_3D, MOTION_MODE, MOTION, DEBRIS, MATERIAL = 3, 5, 7, 8, 11, 14
SCOPE, MASK_SOURCE, RENDER_SCALE = 17, 18, 20


def fraction(value):
    return round(value * 100)


def whole(value):
    return 0x80 + value


def instantiate(size):
    return [INSTANTIATE, POINTER, size]


def frames(ident, count, picture=PICTURE):
    out = [FRAMES, ident, count - 1]
    for _ in range(count):
        out += [NEXT_FRAME, picture]
    return out


def set_param(ident, index, value_byte):
    return [SET_PARAM, ident, index, value_byte]


def query(code, index=None):
    # ANY_CODE with a null id: a global query, its input a plain index.
    if index is None:
        return [ANY_CODE, code, NULL_ID, 0x00, 0, 0, 0, 0]
    return [ANY_CODE, code, NULL_ID, 0x80, index]


def host_resize(size, tell_instances=True):
    return [HOST_RESIZE, size, 0 if tell_instances else 1]


SESSIONS = {
    # Load, read the plugin and its parameters, one instance, a few frames
    # with a parameter change between them, teardown.
    "basic": (query(0) + [INIT] + query(4) + query(5, 0) + query(15, 0) + query(6, 0)
              + query(5, MATERIAL) + query(15, MATERIAL) + query(31, MATERIAL)
              + instantiate(S64x36) + frames(LIVE0, 3)
              + set_param(LIVE0, GLOW, fraction(0.5)) + frames(LIVE0, 2)
              + [DEINSTANTIATE, LIVE0, DEINIT]),
    # The motion reveal switched on.
    "motion": ([INIT] + instantiate(S64x36) + set_param(LIVE0, MOTION_MODE, whole(1))
               + frames(LIVE0, 3) + set_param(LIVE0, MOTION, fraction(1.0)) + frames(LIVE0, 3)
               + [DEINSTANTIATE, LIVE0, DEINIT]),
    # Debris in the sparks material.
    "debris": ([INIT] + instantiate(S64x16) + host_resize(S64x16)
               + set_param(LIVE0, MATERIAL, whole(9)) + set_param(LIVE0, DEBRIS, fraction(1.0))
               + frames(LIVE0, 4) + [DEINSTANTIATE, LIVE0, DEINIT]),
    # The whole frame as subject, then a luma key on an opaque picture.
    "luma_key": ([INIT] + instantiate(S64x36) + set_param(LIVE0, SCOPE, whole(0))
                 + frames(LIVE0, 2, OPAQUE) + set_param(LIVE0, SCOPE, whole(1))
                 + set_param(LIVE0, MASK_SOURCE, whole(1)) + frames(LIVE0, 2, OPAQUE)
                 + [DEINSTANTIATE, LIVE0, DEINIT]),
    # The output changes size between frames, told and then not told.
    "resize": ([INIT] + instantiate(S64x36) + frames(LIVE0, 2) + host_resize(S48x27)
               + frames(LIVE0, 2, EXACT) + host_resize(S32x18, tell_instances=False)
               + frames(LIVE0, 1) + [DEINSTANTIATE, LIVE0, DEINIT]),
    # Two instances side by side, one torn down first; then the library is
    # initialised again and used once more.
    "two_instances": ([INIT] + instantiate(S64x36) + instantiate(S48x27) + host_resize(S64x36, False)
                      + frames(LIVE0, 2) + frames(LIVE1, 2) + [DEINSTANTIATE, LIVE0]
                      + frames(LIVE0, 1) + [DEINSTANTIATE, LIVE0, DEINIT, INIT]
                      + instantiate(S64x36) + frames(LIVE0, 1) + [DEINSTANTIATE, LIVE0, DEINIT]),
    # Volume 3D at half render scale.
    "volume_half_scale": ([INIT] + instantiate(S64x36) + set_param(LIVE0, VOLUME_3D, fraction(1.0))
                          + set_param(LIVE0, RENDER_SCALE, whole(3)) + frames(LIVE0, 3)
                          + [DEINSTANTIATE, LIVE0, DEINIT]),
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus")
    os.makedirs(folder, exist_ok=True)
    for name, data in SESSIONS.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(bytes(data))


if __name__ == "__main__":
    main()
