// How large the packages a batch run wrote are, against what libdeflate at level 6 makes of
// the same parts: sums the compressed sizes of every entry, and of word/document.xml alone.
// The speed script runs it on the outputs of its runs.
//
//   output_size PACKAGE.docx...
#include <libdeflate.h>
#include <zip.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

struct Sizes {
    double ours = 0;
    double level6 = 0;
};

std::size_t level6_size(const std::string& content)
{
    static libdeflate_compressor* const compressor = libdeflate_alloc_compressor(6);
    std::string out(libdeflate_deflate_compress_bound(compressor, content.size()), '\0');
    return libdeflate_deflate_compress(compressor, content.data(), content.size(), out.data(), out.size());
}

// Adds the sizes of every entry of the package at `path`; false when it cannot be read.
bool add_sizes(const char* path, Sizes& all, Sizes& main_part)
{
    int error = 0;
    const std::unique_ptr<zip_t, decltype(&zip_discard)> archive(zip_open(path, ZIP_RDONLY, &error), zip_discard);
    if (!archive) {
        return false;
    }
    for (zip_int64_t index = 0; index < zip_get_num_entries(archive.get(), 0); ++index) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
            return false;
        }
        std::string content(stat.size, '\0');
        const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
            zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(index), 0), zip_fclose);
        if (!file || zip_fread(file.get(), content.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) {
            return false;
        }
        const double ours = static_cast<double>(stat.comp_size);
        const double level6 = static_cast<double>(level6_size(content));
        all.ours += ours;
        all.level6 += level6;
        if (std::string(stat.name) == "word/document.xml") {
            main_part.ours += ours;
            main_part.level6 += level6;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: output_size PACKAGE.docx...\n", stderr);
        return 2;
    }
    Sizes all;
    Sizes main_part;
    for (int argument = 1; argument < argc; ++argument) {
        if (!add_sizes(argv[argument], all, main_part)) {
            std::fprintf(stderr, "%s: cannot be read\n", argv[argument]);
            return 1;
        }
    }
    const double count = argc - 1;
    std::printf("%.0f documents: entries %.1f KB a document, libdeflate level 6 %.1f KB (%.3f); "
                "word/document.xml %.1f KB, level 6 %.1f KB (%.3f)\n",
                count, all.ours / count / 1000, all.level6 / count / 1000, all.ours / all.level6,
                main_part.ours / count / 1000, main_part.level6 / count / 1000, main_part.ours / main_part.level6);
    return 0;
}
