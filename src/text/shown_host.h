#pragma once

#include <string>
#include <string_view>

namespace tavern {

// `host` in its own characters where it cannot pass for another name,
// else as it is: in its "xn--" form. Every "xn--" label of a host shown so
// is one that IDNA 2008 (UTS #46, non-transitional) decodes without fault
// into characters that encode back to the very same label, of one script
// or of Latin with one other than Cyrillic, Greek and Cherokee (ICU's
// moderately restrictive level), with nothing invisible, digits of one
// system, and no look-alike of an ASCII name; with a right-to-left label,
// the whole name keeps every rule of IDNA. A host given in its own
// characters is judged by its "xn--" form, and stays as given when IDNA
// has no such form for it.
std::string ShownHost(std::string_view host);

}  // namespace tavern
