// The floor of the xlsx export: libxlsxwriter alone writing the cells of race 1, as a whole
// process, with the export's options, formats and column widths, then the file made durable and
// put in place as the export does (fsync, rename, fsync of the folder). What the export spends
// beyond it is its own: the open, the query and the handing of cells to the writer.
//
//   bench_xlsxfloor CELLS.bin OUT.xlsx
//
// CELLS.bin comes from `xlsxwriter_cells.py plain`: little-endian, a u32 count of rows, then for
// each row a u32 count of cells and each cell as a kind byte (0 empty, 1 number, 2 boolean,
// 3 date, 4 time, 5 date and time: an f64 serial or a byte; 6 text: a u32 length and UTF-8).
#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Reader {
    const std::vector<char>& bytes;
    std::size_t at = 0;
    template <typename T>
    T take() {
        T value{};
        if (at + sizeof value > bytes.size()) throw "cut short";
        std::memcpy(&value, bytes.data() + at, sizeof value);
        at += sizeof value;
        return value;
    }
    std::string text() {
        const auto length = take<std::uint32_t>();
        if (at + length > bytes.size()) throw "cut short";
        std::string value(bytes.data() + at, length);
        at += length;
        return value;
    }
};

struct Cell {
    std::uint8_t kind = 0;
    double number = 0;
    std::string text;
};

int fail(const char* what) {
    std::fprintf(stderr, "bench_xlsxfloor: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return fail("usage: bench_xlsxfloor CELLS.bin OUT.xlsx");
    std::vector<char> bytes;
    if (std::FILE* in = std::fopen(argv[1], "rb")) {
        std::fseek(in, 0, SEEK_END);
        bytes.resize(static_cast<std::size_t>(std::max(0L, std::ftell(in))));
        std::rewind(in);
        const bool whole = std::fread(bytes.data(), 1, bytes.size(), in) == bytes.size();
        std::fclose(in);
        if (!whole) return fail("cannot read the cells");
    } else {
        return fail("cannot open the cells");
    }
    std::vector<std::vector<Cell>> rows;
    try {
        Reader reader{bytes};
        rows.resize(reader.take<std::uint32_t>());
        for (auto& row : rows) {
            row.resize(reader.take<std::uint32_t>());
            for (Cell& cell : row) {
                cell.kind = reader.take<std::uint8_t>();
                if (cell.kind == 2)
                    cell.number = reader.take<std::uint8_t>();
                else if (cell.kind == 6)
                    cell.text = reader.text();
                else if (cell.kind != 0)
                    cell.number = reader.take<double>();
            }
        }
    } catch (const char* what) {
        return fail(what);
    }

    const std::string target = argv[2];
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
    const std::string fresh = folder + "/.floor-new.xlsx";
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(folder.c_str());
    lxw_workbook* book = workbook_new_opt(fresh.c_str(), &options);
    if (book == nullptr) return fail("no workbook");
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* formats[6] = {};
    const char* numberFormats[6] = {nullptr,      nullptr,    nullptr,
                                    "yyyy-mm-dd", "hh:mm:ss", "yyyy-mm-dd hh:mm:ss"};
    const double widths[6] = {0, 0, 0, 11, 9, 20};
    for (int k = 3; k <= 5; ++k) {
        formats[k] = workbook_add_format(book);
        format_set_num_format(formats[k], numberFormats[k]);
    }
    if (rows.size() > 1)
        for (std::size_t c = 0; c < rows[1].size(); ++c)
            if (rows[1][c].kind >= 3 && rows[1][c].kind <= 5)
                worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                     widths[rows[1][c].kind], nullptr);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto row = static_cast<lxw_row_t>(r);
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const Cell& cell = rows[r][c];
            const auto col = static_cast<lxw_col_t>(c);
            switch (cell.kind) {
                case 0:
                    break;
                case 2:
                    worksheet_write_boolean(sheet, row, col, cell.number != 0, nullptr);
                    break;
                case 6:
                    worksheet_write_string(sheet, row, col, cell.text.c_str(), nullptr);
                    break;
                default:
                    worksheet_write_number(sheet, row, col, cell.number, formats[cell.kind]);
                    break;
            }
        }
    }
    if (workbook_close(book) != LXW_NO_ERROR) return fail("workbook_close failed");
    const int file = ::open(fresh.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0 || ::fsync(file) != 0) return fail("fsync failed");
    ::close(file);
    if (::rename(fresh.c_str(), target.c_str()) != 0) return fail("rename failed");
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}
