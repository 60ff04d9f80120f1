#pragma once
// The main form: a memo, a button and an edit, placed by the form description TFORM1.

#include "ui/core/Controls.h"
#include "ui/core/Forms.h"

class TForm1 : public ui::TForm {
public:
    ui::TMemo* Memo1 = nullptr;
    ui::TButton* Button1 = nullptr;
    ui::TEdit* Edit1 = nullptr;

    void FormCreate(ui::TComponent* Sender);

    explicit TForm1(ui::TComponent* Owner);
    static const ui::TClassInfo& StaticClassInfo();
    const ui::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

extern TForm1* Form1;
