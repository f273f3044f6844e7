// The floor of an export: the same reads of the database and the same write calls to the
// output file as a recorded export made, as a whole process and nothing else: no query, no
// decoding, no cell loop. The file gets the export's treatment at the end (fsync, rename into
// place, fsync of the folder). What the recording lists is replayed in order from one buffer of
// zeros; the recording is read into memory with one read before the first replayed call.
// Usage: bench_floor TRACE DATABASE TARGET
// TRACE (written by harness.py trace from strace's log of an export) holds records of a kind
// byte and little-endian fields: 'r' u32 size (read of the database), 'p' u64 offset u32 size
// (pread of it), 's' u64 offset (lseek on it), 'w' u16 size (write to the output), 'e' u16 size
// (write to standard error).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::uint64_t field(const unsigned char*& p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    p += bytes;
    return v;
}

int fail(const char* what) {
    std::fprintf(stderr, "bench_floor: %s: %s\n", what, std::strerror(errno));
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_floor TRACE DATABASE TARGET\n");
        return 2;
    }
    const int traceFd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (traceFd < 0 || ::fstat(traceFd, &st) != 0) return fail("trace");
    std::vector<unsigned char> trace(static_cast<std::size_t>(st.st_size));
    if (::read(traceFd, trace.data(), trace.size()) != st.st_size) return fail("trace");
    ::close(traceFd);

    const int db = ::open(argv[2], O_RDONLY | O_CLOEXEC);
    if (db < 0) return fail("database");
    const std::string target = argv[3];
    const std::string fresh = target + ".floor-new";
    const int out = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) return fail("output");

    static unsigned char buffer[1 << 20];
    const unsigned char* p = trace.data();
    const unsigned char* end = p + trace.size();
    while (p < end) {
        const unsigned char kind = *p++;
        ssize_t done = 0;
        std::size_t size = 0;
        switch (kind) {
            case 'r':
                size = field(p, 4);
                done = ::read(db, buffer, size);
                break;
            case 'p': {
                const auto offset = static_cast<off_t>(field(p, 8));
                size = field(p, 4);
                done = ::pread(db, buffer, size, offset);
                break;
            }
            case 's':
                done = ::lseek(db, static_cast<off_t>(field(p, 8)), SEEK_SET) < 0 ? -1 : 0;
                break;
            case 'w':
                size = field(p, 2);
                done = ::write(out, buffer, size);
                break;
            case 'e':
                size = field(p, 2);
                done = ::write(2, buffer, size);
                break;
            default:
                std::fprintf(stderr, "bench_floor: bad trace\n");
                return 2;
        }
        if (done < 0) return fail("replay");
    }
    if (::fsync(out) != 0 || ::close(out) != 0) return fail("fsync");
    if (::rename(fresh.c_str(), target.c_str()) != 0) return fail("rename");
    const std::string folder = target.find('/') == std::string::npos
                                   ? std::string(".")
                                   : target.substr(0, target.rfind('/') + 1);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}
