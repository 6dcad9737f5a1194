#include "platform/testing/file_panel.hpp"

#include "injected_answers.hpp"

namespace platform::testing {

void replaceFilePanel(FilePanelStandIn standIn) { detail::injectFilePanel(standIn); }

}  // namespace platform::testing
