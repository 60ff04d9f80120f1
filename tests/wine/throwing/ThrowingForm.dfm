object ThrowingForm: TThrowingForm
  Left = 0
  Top = 0
  Caption = 'Throwing handlers'
  ClientHeight = 218
  ClientWidth = 300
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object Sentence: TButton
    Left = 8
    Top = 8
    Width = 284
    Height = 25
    Caption = 'The handler refused the click'
    TabOrder = 0
    OnClick = ButtonClick
  end
  object FullStop: TButton
    Left = 8
    Top = 38
    Width = 284
    Height = 25
    Caption = 'Already a full stop.'
    TabOrder = 1
    OnClick = ButtonClick
  end
  object Empty: TButton
    Left = 8
    Top = 68
    Width = 284
    Height = 25
    Caption = ''
    TabOrder = 2
    OnClick = ButtonClick
  end
  object Comma: TButton
    Left = 8
    Top = 98
    Width = 284
    Height = 25
    Caption = 'Ends in a comma,'
    TabOrder = 3
    OnClick = ButtonClick
  end
  object Hyphen: TButton
    Left = 8
    Top = 128
    Width = 284
    Height = 25
    Caption = 'Ends in a hyphen-'
    TabOrder = 4
    OnClick = ButtonClick
  end
  object Slash: TButton
    Left = 8
    Top = 158
    Width = 284
    Height = 25
    Caption = 'Ends in a slash/'
    TabOrder = 5
    OnClick = ButtonClick
  end
  object Japanese: TButton
    Left = 8
    Top = 188
    Width = 284
    Height = 25
    Caption = 'クリックを拒否しました'
    TabOrder = 6
    OnClick = ButtonClick
  end
end
