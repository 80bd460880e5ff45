object A: TA
  S = 'it''s'#13#10'ok'#28204
  N = -2147483648
  Font.Style = [fsBold, fsItalic]
  E = []
  object B: TB
  end
end
