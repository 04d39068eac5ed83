#pragma once

#include <string>
#include <string_view>

namespace tavern {

// `host` with each "xn--" label in its own characters where they cannot
// pass for another name, else as it is. Shown decoded is a label that
// IDNA 2008 (UTS #46, non-transitional) decodes without fault into
// characters that encode back to the very same label, of one script or of
// Latin with one other than Cyrillic, Greek and Cherokee (ICU's moderately
// restrictive level), with nothing invisible, digits of one system, and no
// look-alike of an ASCII name. A host given in its own characters is shown
// as its "xn--" form would be, and stays as given when IDNA has no such
// form for it; a host with a right-to-left label stays whole unless the
// name as a whole keeps every rule of IDNA.
std::string ShownHost(std::string_view host);

}  // namespace tavern
