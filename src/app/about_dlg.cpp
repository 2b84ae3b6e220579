/*
 * Ties the About box to its template id and hands its parent on to the base dialog.
 */
#include "app/about_dlg.h"

#include "app/resource_ids.h"

CAboutDlg::CAboutDlg(platform::Dialog* parent) : platform::Dialog(resource::aboutDialog, parent) {}
