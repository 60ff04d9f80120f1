// The main form: its class registered for streaming, and FormCreate anchoring its controls.
#include "Unit1.h"

using namespace ui;

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {}

const TClassInfo& TForm1::StaticClassInfo() {
    static const TClassInfo info = [] {
        TClassInfo c("TForm1", &TForm::StaticClassInfo());
        c.Field("Memo1", &TForm1::Memo1)
            .Field("Button1", &TForm1::Button1)
            .Field("Edit1", &TForm1::Edit1)
            .Method("FormCreate", &TForm1::FormCreate);
        return c;
    }();
    return info;
}

// The memo stretches with the window; the edit and the button stay at the top-right corner.
void TForm1::FormCreate(TComponent* /*Sender*/) {
    Memo1->SetAnchors({akLeft, akTop, akRight, akBottom});
    Edit1->SetAnchors({akTop, akRight});
    Button1->SetAnchors({akTop, akRight});
}
