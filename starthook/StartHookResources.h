// The hook library's two hidden dialogs, shared by its code and its resource script.
#pragma once

#define SUBCLASS_DIALOG_ID 101
#define SUBCLASS_DIALOG_CAPTION "$subcls$"
#define CALLBACK_DIALOG_ID 102
#define CALLBACK_DIALOG_CAPTION "$sbcb$"
