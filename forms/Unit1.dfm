object Form1: TForm1
  Left = 0
  Top = 0
  Caption = 'VCL'#12288'フォームのサイズ変更にコンポーネント位置を追従'
  ClientHeight = 306
  ClientWidth = 554
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object Memo1: TMemo
    Left = 8
    Top = 35
    Width = 538
    Height = 263
    Lines.Strings = (
      'Memo1')
    TabOrder = 0
  end
  object Button1: TButton
    Left = 471
    Top = 4
    Width = 75
    Height = 25
    Caption = 'Button1'
    TabOrder = 1
  end
  object Edit1: TEdit
    Left = 279
    Top = 4
    Width = 193
    Height = 21
    Text = 'Edit1'
    TabOrder = 2
  end
end
