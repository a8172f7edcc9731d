// The characters XML names may hold, as XML 1.0 defined them up to its fourth edition
// (its Appendix B): the classes namespace-aware readers such as expat still keep. The fifth
// edition's wider classes would let through names that those readers refuse. ASCII is
// decided directly; the other characters of the Basic Multilingual Plane by the tables in
// xml_names.cpp, and no character beyond it is part of a name.
#pragma once

namespace quorvane {

// A character that may open a name; the colon is not one, as namespaces use it.
bool is_xml_name_start(char32_t c);
// A character that may continue a name, the colon again excepted.
bool is_xml_name_char(char32_t c);

}  // namespace quorvane
