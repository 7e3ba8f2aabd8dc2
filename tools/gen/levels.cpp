// Packed maps: every fifth level's map is stored packed (a path ending in
// 'z': 8 bytes of tag, the unpacked size in decimal, a zlib stream) so the
// game's unpacking reader is used by real levels.
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gen.h"

namespace gen {

namespace {
std::vector<uint8_t> readAll(const std::string& path) {
    std::vector<uint8_t> d;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return d;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) d.insert(d.end(), buf, buf + n);
    std::fclose(f);
    return d;
}
}  // namespace

std::vector<uint8_t> packBlock(const std::vector<uint8_t>& plain, int level) {
    uLongf size = compressBound(uLong(plain.size()));
    std::vector<uint8_t> out(16 + size);
    std::memcpy(out.data(), "QUORPACK", 8);
    char num[16];
    std::snprintf(num, sizeof num, "%-8u", unsigned(plain.size()));
    std::memcpy(out.data() + 8, num, 8);
    compress2(out.data() + 16, &size, plain.data(), uLong(plain.size()), level);
    out.resize(16 + size);
    return out;
}

void addLevels() {
    for (const char* type : {"arcade", "puzzle"})
        for (int n = 5; n <= 45; n += 5) {
            char src[96], dst[96];
            std::snprintf(src, sizeof src, "data/scripts/game/levels/%s/%02d.txt", type, n);
            std::snprintf(dst, sizeof dst, "data/scripts/game/maps/%s/%02d.mapz", type, n);
            std::string s = src, d = dst;
            addTask(d, [s, d] {
                std::vector<uint8_t> plain = readAll(out.root + "/" + s);
                if (plain.empty()) {
                    std::fprintf(stderr, "quor-gen: missing level map %s\n", s.c_str());
                    return;
                }
                writeFile(d, packBlock(plain));
            });
        }
}

}  // namespace gen
