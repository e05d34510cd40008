#pragma once

namespace tamsel {

class AppController;

// The clipboard commands on the selected actions. The clipboard holds them as
// the text of a project file, so they paste into another window or an editor.
void copySelected(AppController &controller);
void cutSelected(AppController &controller);
void pasteActions(AppController &controller);

} // namespace tamsel
