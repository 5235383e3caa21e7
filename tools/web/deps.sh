# The libraries of the browser build, built from Debian's own sources with
# Debian's emscripten, static, into a prefix of the build tree. Sourced by
# tools/web.sh. The prefix is kept, and built again only when this file (its
# versions or its recipes) or the emscripten version changes.

# The source packages, pinned to bookworm's main archive.
TSUZURI_WEB_SOURCES=(
    libsdl2=2.26.5+dfsg-1
    libsdl2-image=2.6.3+dfsg-1
    libsdl2-mixer=2.6.2+dfsg-2
    freetype=2.12.1+dfsg-5+deb12u4
    zlib=1:1.2.13.dfsg-1
    libpng1.6=1.6.39-2+deb12u5
    libogg=1.3.5-3
    libvorbis=1.3.7-1
    sqlite3=3.40.1-2+deb12u2
    libsndfile=1.2.0-1+deb12u1
)

# Fetches the source packages into $1 through a source list of our own, so
# that the machine's apt configuration is left as it is.
tsuzuri_web_fetch_sources() {
    local dir=$1 apt=$1/apt
    mkdir -p "$apt/lists/partial" "$apt/parts"
    echo "deb-src http://deb.debian.org/debian bookworm main" >"$apt/sources.list"
    local options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
        -o "Dir::State::Lists=$apt/lists" -o "Debug::NoDropPrivs=1")
    apt-get "${options[@]}" update >&2
    (cd "$dir" && apt-get "${options[@]}" source --download-only "${TSUZURI_WEB_SOURCES[@]}" >&2)
    mkdir -p "$dir/src"
    local tarball
    for tarball in "$dir"/*.orig.tar.*; do
        case "$tarball" in *.asc | *-ft2demos* | *-ft2docs* | *-www*) continue ;; esac
        tar -xf "$tarball" -C "$dir/src"
    done
}

# A pkg-config file for a library built without its own.
tsuzuri_web_pc() {
    local prefix=$1 name=$2 libs=$3 requires=${4:-}
    printf 'prefix=%s\nName: %s\nDescription: %s\nVersion: 1\nRequires: %s\nLibs: -L${prefix}/lib %s\nCflags: -I${prefix}/include -I${prefix}/include/SDL2\n' \
        "$prefix" "$name" "$name" "$requires" "$libs" >"$prefix/lib/pkgconfig/$name.pc"
}

# Builds every library from the sources in $1/src into the prefix $2.
tsuzuri_web_build_libraries() {
    local src=$1/src work=$1/work prefix=$2 jobs
    jobs=$(nproc)
    rm -rf "$work" "$prefix"
    mkdir -p "$work" "$prefix/lib/pkgconfig" "$prefix/include"
    local sdl=("$src"/SDL2-2.*) image=("$src"/SDL2_image-*) mixer=("$src"/SDL2_mixer-*)
    local freetype=("$src"/freetype-*) zlib=("$src"/zlib-*) png=("$src"/libpng-*)
    local ogg=("$src"/libogg-*) vorbis=("$src"/libvorbis-*) sqlite=("$src"/sqlite3-*)
    local sndfile=("$src"/libsndfile-*)

    # zlib and libpng: their few sources compiled as they are (zlib's CMake
    # build renames a header of its source tree, and neither needs more).
    mkdir -p "$work/zlib" "$work/png"
    (cd "$work/zlib" && for f in "$zlib"/*.c; do
        case "$f" in */example.c | */minigzip.c) continue ;; esac
        echo "$f"
    done | xargs -P"$jobs" -I{} emcc -O2 -DHAVE_UNISTD_H -c {})
    emar rcs "$prefix/lib/libz.a" "$work"/zlib/*.o
    cp "$zlib/zlib.h" "$zlib/zconf.h" "$prefix/include/"
    tsuzuri_web_pc "$prefix" zlib -lz
    cp "$png/scripts/pnglibconf.h.prebuilt" "$work/png/pnglibconf.h"
    (cd "$work/png" && for f in png pngerror pngget pngmem pngpread pngread pngrio pngrtran \
        pngrutil pngset pngtrans pngwio pngwrite pngwtran pngwutil; do
        echo "$png/$f.c"
    done | xargs -P"$jobs" -I{} emcc -O2 -I. -I"$prefix/include" -c {})
    emar rcs "$prefix/lib/libpng16.a" "$work"/png/*.o
    cp "$png/png.h" "$png/pngconf.h" "$work/png/pnglibconf.h" "$prefix/include/"
    tsuzuri_web_pc "$prefix" libpng -lpng16 zlib

    # SDL and its image and mixer libraries, through their CMake builds.
    local cmake_common=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF)
    emcmake cmake -S "$sdl" -B "$work/sdl" "${cmake_common[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
        -DSDL_TEST=OFF >&2
    cmake --build "$work/sdl" -j"$jobs" >&2
    cmake --install "$work/sdl" >&2
    emcmake cmake -S "$image" -B "$work/image" "${cmake_common[@]}" -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
        -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_VENDORED=OFF \
        -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
        -DSDL2IMAGE_WEBP=OFF >&2
    cmake --build "$work/image" -j"$jobs" >&2
    cmake --install "$work/image" >&2
    tsuzuri_web_pc "$prefix" SDL2_image -lSDL2_image sdl2
    emcmake cmake -S "$mixer" -B "$work/mixer" "${cmake_common[@]}" -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
        -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
        -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
        -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF >&2
    cmake --build "$work/mixer" -j"$jobs" >&2
    cmake --install "$work/mixer" >&2
    tsuzuri_web_pc "$prefix" SDL2_mixer -lSDL2_mixer sdl2

    # FreeType, with the zlib above for its compressed fonts and nothing else.
    emcmake cmake -S "$freetype" -B "$work/freetype" "${cmake_common[@]}" -DFT_REQUIRE_ZLIB=ON \
        -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" \
        -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON >&2
    cmake --build "$work/freetype" -j"$jobs" >&2
    cmake --install "$work/freetype" >&2

    # libogg and libvorbis: their configure checks fail under emscripten;
    # the decoder's sources compiled directly are all the clip lengths need.
    mkdir -p "$prefix/include/ogg" "$prefix/include/vorbis" "$work/ogg" "$work/vorbis"
    cp "$ogg/include/ogg/ogg.h" "$ogg/include/ogg/os_types.h" "$prefix/include/ogg/"
    cat >"$prefix/include/ogg/config_types.h" <<'TYPES'
#ifndef __CONFIG_TYPES_H__
#define __CONFIG_TYPES_H__
#include <stdint.h>
typedef int16_t ogg_int16_t;
typedef uint16_t ogg_uint16_t;
typedef int32_t ogg_int32_t;
typedef uint32_t ogg_uint32_t;
typedef int64_t ogg_int64_t;
typedef uint64_t ogg_uint64_t;
#endif
TYPES
    cp "$vorbis"/include/vorbis/*.h "$prefix/include/vorbis/"
    (cd "$work/ogg" && emcc -O2 -I"$prefix/include" -c "$ogg/src/bitwise.c" "$ogg/src/framing.c")
    emar rcs "$prefix/lib/libogg.a" "$work"/ogg/*.o
    (cd "$work/vorbis" && for f in mdct smallft block envelope window lsp lpc analysis synthesis \
        psy info floor1 floor0 res0 mapping0 registry codebook sharedbook lookup bitrate; do
        echo "$vorbis/lib/$f.c"
    done | xargs -P"$jobs" -I{} emcc -O2 -w -I"$prefix/include" -I"$vorbis/lib" -c {})
    emar rcs "$prefix/lib/libvorbis.a" "$work"/vorbis/*.o
    (cd "$work/vorbis" && emcc -O2 -w -I"$prefix/include" -I"$vorbis/lib" -c "$vorbis/lib/vorbisfile.c" -o vorbisfile.o.file)
    emar rcs "$prefix/lib/libvorbisfile.a" "$work/vorbis/vorbisfile.o.file"
    tsuzuri_web_pc "$prefix" vorbisfile "-lvorbisfile -lvorbis -logg"

    # libsndfile, for the lengths of the other clip formats: without the
    # codec libraries, so in the browser it reads the uncompressed ones.
    emcmake cmake -S "$sndfile" -B "$work/sndfile" "${cmake_common[@]}" -DBUILD_PROGRAMS=OFF \
        -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF \
        -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF -DENABLE_PACKAGE_CONFIG=ON >&2
    cmake --build "$work/sndfile" -j"$jobs" >&2
    cmake --install "$work/sndfile" >&2

    # SQLite: the amalgamation, made by its own build on this machine, then
    # compiled for the browser.
    mkdir -p "$work/sqlite"
    (cd "$work/sqlite" && "$sqlite/configure" --disable-tcl >&2 && make sqlite3.c >&2)
    emcc -O2 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -c "$work/sqlite/sqlite3.c" \
        -o "$work/sqlite/sqlite3.o"
    emar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite/sqlite3.o"
    cp "$work/sqlite/sqlite3.h" "$prefix/include/"
    tsuzuri_web_pc "$prefix" sqlite3 -lsqlite3

    # The header-only libraries, with their CMake packages, from the machine.
    mkdir -p "$prefix/share/cmake"
    cp -r /usr/include/nlohmann /usr/include/CLI "$prefix/include/"
    cp -r /usr/share/cmake/nlohmann_json /usr/share/cmake/CLI11 "$prefix/share/cmake/"
}
