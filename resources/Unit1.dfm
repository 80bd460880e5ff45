object Form1: TForm1
  Left = 192
  Top = 114
  Width = 651
  Height = 359
  Caption = '測試'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  object Image1: TImage
    Left = 8
    Top = 8
    Width = 257
    Height = 306
    AccessibleName = '肖像圖片'
    AutoSize = True
    Picture.Bitmap = 'portrait.bmp'
    Stretch = True
  end
  object Button1: TButton
    Left = 496
    Top = 192
    Width = 137
    Height = 25
    Caption = '用scanline讀顏色 24bit'
    TabOrder = 0
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 496
    Top = 128
    Width = 137
    Height = 25
    Caption = '用tcolor寫顏色 24bit'
    TabOrder = 1
    OnClick = Button2Click
  end
  object Button3: TButton
    Left = 496
    Top = 160
    Width = 137
    Height = 25
    Caption = '用tcolor寫顏色 8bit'
    TabOrder = 2
    OnClick = Button3Click
  end
  object Button4: TButton
    Left = 496
    Top = 224
    Width = 137
    Height = 25
    Caption = '用scanline讀顏色 8bit'
    TabOrder = 3
    OnClick = Button4Click
  end
  object ColorGrid1: TColorGrid
    Left = 496
    Top = 8
    Width = 136
    Height = 112
    AccessibleName = '顏色格'
    BackgroundEnabled = False
    Ctl3D = False
    ForegroundIndex = 12
    ParentCtl3D = False
    TabOrder = 4
  end
  object Button5: TButton
    Left = 496
    Top = 256
    Width = 137
    Height = 25
    Caption = '顯示256色盤的rgb值'
    TabOrder = 5
    OnClick = Button5Click
  end
  object Memo1: TMemo
    Left = 272
    Top = 8
    Width = 217
    Height = 305
    AccessibleName = '色盤清單'
    ImeName = '中文 (繁體) - 新注音'
    ScrollBars = ssVertical
    TabOrder = 6
  end
end
