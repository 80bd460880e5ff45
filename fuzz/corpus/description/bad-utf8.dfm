object A: TA
  S = 'æ¸'
end
