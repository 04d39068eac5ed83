#include "gtk/page/engine_page_factory.h"

#include <memory>
#include <string>
#include <utility>

#include "gtk/page/engine_page.h"
#include "gtk/page/kept_page.h"
#include "gtk/page/navigation/kept_history.h"
#include "gtk/page/navigation/navigable_address.h"
#include "gtk/page/processes/media_registry.h"
#include "gtk/page/processes/page_process_heap.h"
#include "gtk/page/processes/page_processes.h"
#include "gtk/page/processes/page_sandbox.h"

namespace tavern::gtk {
namespace {

PageFactory PagesIn(std::shared_ptr<PageProcesses> processes) {
  return [processes](int font_size, Page::Events events, std::string_view address,
                     std::string_view saved_state) -> std::unique_ptr<Page> {
    const std::string navigable = NavigableAddress(address);
    WebKitWebView* view = processes->ViewFor(navigable);
    // The history goes in before the page hooks up to it: taking it raises nothing.
    const std::optional<KeptPage> kept = ReadKeptPage(saved_state);
    const bool restored = view != nullptr && kept && RestoreHistory(view, kept->engine_state);
    auto page = std::make_unique<EnginePage>(font_size, std::move(events), view);
    if (restored) {
      page->OpenRestoredHistory(*kept, navigable);
    } else {
      page->Load(navigable);
    }
    return page;
  };
}

}  // namespace

void PreparePageProcesses() {
  KeepPageProcessHeapsInOneArena();
  KeepTheMediaRegistryApart();
  // Its answer is needed when the first page process starts; it runs while GTK starts.
  StartSandboxCheck();
}

PageFactory EnginePages() { return PagesIn(std::make_shared<PageProcesses>()); }

PageFactory EnginePagesStartedAhead() {
  auto processes = std::make_shared<PageProcesses>();
  processes->StartAhead();
  return PagesIn(processes);
}

}  // namespace tavern::gtk
