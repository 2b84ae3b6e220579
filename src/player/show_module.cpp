#include "player/show_module.h"

#include "app/main_dlg.h"
#include "app/resource_ids.h"
#include "platform/window/text_format.h"

namespace {

constexpr int sliderPageSize = 10;

}  // namespace

void ShowModule(CMainDlg& window, const MODULE* module) {
  platform::TrackBar& slider = window.m_positionSlider;
  if (!module) {
    slider.SetRange(0, 0, false);
    slider.SetPageSize(sliderPageSize);
    window.SetDlgItemText(resource::informationText, std::u16string());
    slider.SetPos(0);
    return;
  }
  slider.SetRange(0, module->numpos, false);
  slider.SetPageSize(sliderPageSize);
  window.SetDlgItemText(resource::informationText, platform::formatText(u"Module name: %S\nNumber of samples: %d",
                                                                        module->songname, int{module->numsmp}));
  slider.SetPos(module->sngpos);
}
