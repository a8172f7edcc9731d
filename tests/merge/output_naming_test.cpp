/*
 * Checks how the path of a filled document is built from the template's path and a name value, and
 * which name values may go into a file name. The first table runs one template path through the
 * folder, stem and full path functions together, so the three answers are held consistent with
 * each other. The second table covers acceptance of name values, and the last test how characters
 * that cannot be seen are shown.
 */
#include "merge/output_naming.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quorvane {
namespace {

struct NamingCase {
    const char* template_path;
    const char* name_value;
    const char* folder;
    const char* stem;
    const char* output;
};

// Test names show the case, not the bytes of the struct.
void PrintTo(const NamingCase& c, std::ostream* os)
{
    *os << c.template_path;
}

class OutputNaming : public ::testing::TestWithParam<NamingCase> {};

TEST_P(OutputNaming, FolderStemAndOutputPath)
{
    const NamingCase& c = GetParam();
    EXPECT_EQ(save_word_path(c.template_path), c.folder);
    EXPECT_EQ(word_folder_name(c.template_path), c.stem);
    EXPECT_EQ(new_word(c.template_path, c.name_value), c.output);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputNaming,
    ::testing::Values(
        NamingCase{"D:/工资/模板.docx", "李四", "D:/工资/", "模板", "D:/工资/模板-李四.docx"},
        NamingCase{"D:/项目.备份/合同.final.docx", "王五", "D:/项目.备份/", "合同", "D:/项目.备份/合同-王五.docx"},
        NamingCase{"D:/工资/报告.修订.final.docx", "1.0", "D:/工资/", "报告", "D:/工资/报告-1.0.docx"},
        NamingCase{"D:/工资/模板.docx", "", "D:/工资/", "模板", "D:/工资/模板-.docx"},
        NamingCase{"/home/user/letters/模板.docx", "李 四", "/home/user/letters/", "模板",
                   "/home/user/letters/模板-李 四.docx"},
        // The folder line of an unset template field is "/" alone.
        NamingCase{"请选择 Word 文件路径", "李四", "/", "请选择 Word 文件路径", "/请选择 Word 文件路径-李四.docx"},
        NamingCase{"/模板.docx", "x", "//", "模板", "//模板-x.docx"},
        NamingCase{"D:/模板.docx", "x", "D://", "模板", "D://模板-x.docx"},
        NamingCase{"D:/a//模板.docx", "x", "D:/a/", "模板", "D:/a/模板-x.docx"},
        NamingCase{"relative/模板.docx", "x", "relative/", "模板", "relative/模板-x.docx"},
        NamingCase{"模板", "x", "/", "模板", "/模板-x.docx"}));

TEST(OutputNaming, BackslashSeparatesTheFolderButNotTheStem)
{
    EXPECT_EQ(save_word_path("D:\\工资\\模板.docx"), "D:\\工资/");
    // Without a forward slash the stem keeps everything up to the dot, drive and folders included,
    // although the folder function has already split at the last backslash.
    EXPECT_EQ(word_folder_name("D:\\工资\\模板.docx"), "D:\\工资\\模板");
}

struct NameValueCase {
    const char* name_value;
    bool acceptable;
};

// Test names show the case, not the bytes of the struct.
void PrintTo(const NameValueCase& c, std::ostream* os)
{
    *os << c.name_value;
}

class NameValue : public ::testing::TestWithParam<NameValueCase> {};

TEST_P(NameValue, IsAcceptableInAFileName)
{
    EXPECT_EQ(is_acceptable_name_value(GetParam().name_value), GetParam().acceptable) << GetParam().name_value;
}

// The rows sit on both sides of each limit: U+0080 and U+009F are refused but U+00A0 passes, and
// U+2028 is refused but U+2027 passes. ".." passes because it holds no separator, while "../上级" is
// refused.
INSTANTIATE_TEST_SUITE_P(Cases, NameValue,
                         ::testing::Values(NameValueCase{"李四", true}, NameValueCase{"", true},
                                           NameValueCase{"1.0", true}, NameValueCase{"张 三 (销售)", true},
                                           NameValueCase{"..", true}, NameValueCase{"销售/北京", false},
                                           NameValueCase{"销售\\北京", false}, NameValueCase{"../上级", false},
                                           NameValueCase{"a:b", false}, NameValueCase{"a*b", false},
                                           NameValueCase{"a?b", false}, NameValueCase{"\"a\"", false},
                                           NameValueCase{"a<b>", false}, NameValueCase{"a|b", false},
                                           NameValueCase{"两行\n文字", false}, NameValueCase{"tab\there", false},
                                           NameValueCase{"a\x7f", false}, NameValueCase{"C1\u0080", false},
                                           NameValueCase{"C1\u009f", false}, NameValueCase{"no\u00a0break", true},
                                           NameValueCase{"行\u2028分隔", false}, NameValueCase{"段\u2029分隔", false},
                                           NameValueCase{"\u2027", true}, NameValueCase{"\u00e9\U0001F600", true},
                                           NameValueCase{"not\xffUTF-8", false}, NameValueCase{"\xc0\xaf", false}));

TEST(NameValue, ShowsWhatIsInvisibleAsCodePoints)
{
    EXPECT_EQ(visible_name("李四"), "李四");
    EXPECT_EQ(visible_name("两行\n文字\t"), "两行<U+000A>文字<U+0009>");
    EXPECT_EQ(visible_name("C1\u0085 \u2028\u2029\x7f"), "C1<U+0085> <U+2028><U+2029><U+007F>");
    // A byte that is not UTF-8 has no code point, so it is shown as a byte, <0xE9>, and reading
    // goes on with the "!" after it.
    EXPECT_EQ(visible_name("caf\xe9!"), "caf<0xE9>!");
}

}  // namespace
}  // namespace quorvane
